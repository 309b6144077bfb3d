// The watch of one target process: Start, Stop and the tick of its timer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/watch/CycleSetting.h"
#include "engine/watch/ProcessReading.h"
#include "engine/watch/ProcessTree.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/SampleRecord.h"
#include "engine/watch/UsageArithmetic.h"
#include "engine/watch/WatchOwner.h"
#include "engine/watch/WatchTexts.h"
#include "platform/Platform.h"

namespace tarnel {

enum class WatchMode { File, Process };

struct WatchTarget {
    // The radio button chosen last; read at Start and again when the target ends.
    WatchMode mode = WatchMode::Process;
    std::int32_t processId = -1;  // -1 while none is known
    // When the watched process started; 0 until its first reading. A process that later gets the
    // same identifier is not the target.
    std::int64_t created = 0;
    std::array<char, kPathCapacity> filePath{};  // the path's bytes as taken at Start
    ModulePath module;  // read at every cycle; the path is what the log names
};

struct WatchState {
    bool running = false;
    bool tree = false;          // the target with its descendants, as taken at Start
    bool firstPending = false;  // the next successful reading becomes the baseline
    std::int64_t cycleMs = kCycleDefaultMs;
    ProcessSample baseline;
    PreviousTimes previous;     // times of the last cycle that was read
    std::uint64_t startMs = 0;  // monotonicMs when the baseline was taken
};

// Why Start was refused.
enum class StartRefusal {
    PathTooLong,         // File mode: the path does not fit filePath
    ProcessNotSelected,  // Process mode: no row of the process list is selected
    FileNotFound,        // File mode: the path is empty
};

// The graph's scale as a watch starts: the reset ceiling of its quantity and its label.
struct GraphScale {
    double top = 0;  // the scale runs from 0 to top
    ShortText text;
};

// What Start did. Accepted, it leaves nothing of the last target: the owner blanks what it showed
// of it and clears its graph.
struct WatchStart {
    std::optional<StartRefusal> refused;
    std::uint32_t timerMs = 0;  // the period of the watch's timer
    // None for a quantity the graph's box does not hold: the scale stays as it was.
    std::optional<GraphScale> scale;
};

// What one tick of the timer did.
enum class TickEvent {
    None,            // no watch runs: a stray timer message
    Searching,       // the File-mode search found no process of the file yet
    Baseline,        // the target's first reading, which its records are measured against
    Record,          // a record was made
    SearchingAgain,  // the target is gone; the File-mode watch searches for its file again
    Ended,           // the target is gone, and with it the Process-mode watch
};

struct WatchTick {
    TickEvent event = TickEvent::None;
    // A search re-armed the timer at the cycle; it does so before it reads the target it found.
    std::optional<std::uint32_t> timerMs;
    std::int32_t processId = -1;  // the target read, for every event after Searching
    // A record: the seconds since the baseline, its slot in the history and whether the history
    // had wrapped, and what adding it did to the graph's scale.
    std::int32_t elapsedSeconds = 0;
    std::int32_t newest = 0;
    bool wrapped = false;
    AppendResult appended;
};

class Watch {
  public:
    // The history belongs to the owner, who also saves and re-graphs it.
    Watch(Platform& platform, WatchOwner& owner, SampleHistory& history);

    // The radio buttons' handlers; a running watch reads the mode when its target ends.
    void setMode(WatchMode mode) { target_.mode = mode; }
    // Whether the next Start watches the target with its descendants as one: their figures
    // summed and each record counting their processes. A File-mode watch follows the tree of
    // each process of its file.
    void setTree(bool tree) { tree_ = tree; }
    // Whether the next Start's target is a process the watch saw start (a command it started):
    // its first reading counts whole, measured from zero, rather than becoming the baseline that
    // later readings are measured from.
    void setStartSeen(bool seen) { startSeen_ = seen; }
    // Start/Stop while not running. Refused without a selected row in Process mode, or in File
    // mode with an empty path or one longer than filePath holds (a Process-mode watch keeps an
    // empty path then). Resets the history.
    WatchStart start();
    // Start/Stop while running: the owner stops the timer. The history stays, to be saved and
    // graphed.
    void stop();
    // The timer. A Process-mode watch ends with its target; a File-mode one searches again.
    WatchTick tick();

    const WatchTarget& target() const { return target_; }
    const WatchState& state() const { return state_; }

  private:
    // The target is gone: a Process-mode watch ends, a File-mode one searches again.
    TickEvent targetGone();
    // This cycle's reading of the target, or of its tree, into reading_; false when it is gone.
    bool readTarget(ProcessIdentity& process);
    std::optional<GraphScale> resetScale();

    Platform& platform_;
    WatchOwner& owner_;
    SampleHistory& history_;
    WatchTarget target_;
    // The target, read through from cycle to cycle while it lives and is watched.
    ProcessRef targetRef_;
    WatchState state_;
    // The latest reading; a query that fails keeps its last successful values.
    ProcessSample reading_;
    bool tree_ = false;
    bool startSeen_ = false;
    ProcessTree processTree_;
    // The File-mode search's list of every running process, kept from search to search.
    std::vector<std::uint32_t> processIds_;
};

}  // namespace tarnel
