// The watch of one target process: Start, Stop and the tick of its timer.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/watch/CycleSetting.h"
#include "engine/watch/ProcessReading.h"
#include "engine/watch/ProcessSample.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/UsageArithmetic.h"
#include "engine/watch/WatchView.h"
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
    bool firstPending = false;  // the next successful reading becomes the baseline
    std::int64_t cycleMs = kCycleDefaultMs;
    ProcessSample baseline;
    PreviousTimes previous;     // times of the last cycle that was read
    std::uint64_t startMs = 0;  // monotonicMs when the baseline was taken
};

class Watch {
  public:
    // The history belongs to the owner, who also saves and re-graphs it.
    Watch(Platform& platform, WatchView& view, SampleHistory& history);

    // The radio buttons' handlers; a running watch reads the mode when its target ends.
    void setMode(WatchMode mode) { target_.mode = mode; }
    // Start/Stop while not running. Refused, with a message, without a selected row in Process
    // mode, or in File mode with an empty path or one longer than filePath holds (a Process-mode
    // watch keeps an empty path then). Clears what the last watch showed of its target.
    void start();
    // Start/Stop while running. The history stays, to be saved and graphed.
    void stop();
    // The timer. A Process-mode watch ends with its target; a File-mode one searches again.
    void tick();

    const WatchTarget& target() const { return target_; }
    const WatchState& state() const { return state_; }

  private:
    // Caption of Start/Stop and the controls that change only between watches.
    void showRunning(bool running);
    void clearTargetFields();
    // The target is gone: a Process-mode watch ends, a File-mode one searches again.
    void targetGone();
    void resetGraph();
    void showAndAppend(const SampleRecord& record);

    Platform& platform_;
    WatchView& view_;
    SampleHistory& history_;
    WatchTarget target_;
    WatchState state_;
    // The latest reading; a query that fails keeps its last successful values.
    ProcessSample reading_;
    // The File-mode search's list of every running process, kept from search to search.
    std::vector<std::uint32_t> processIds_;
};

}  // namespace tarnel
