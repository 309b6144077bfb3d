/*
 * Builds and reads a PDH query of machine counters. openCounterSet formats one counter path per
 * slot with the computer name. It adds the first seven slots, or all thirteen for a generation
 * using the newer counters, then takes a first sample. collectCounters samples again, stores each
 * readable value in its slot, and derive maps the slots onto the snapshot. closeCounterSet
 * releases counters and query and returns early once the query is 0, so the destructor may call it
 * again.
 */
#include "engine/system/PerfCounterSet.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "platform/Platform.h"

namespace tarnel {

namespace {

// The first %s takes the computer name, the second (where there is one) the text "%".
constexpr const char* kPathFormats[PerfCounterSet::kSlots] = {
    "\\\\%s\\PhysicalDisk(_Total)\\%s Idle Time",
    "\\\\%s\\PhysicalDisk(_Total)\\Disk Read Bytes/sec",
    "\\\\%s\\PhysicalDisk(_Total)\\Disk Write Bytes/sec",
    "\\\\%s\\Processor(_Total)\\%s Processor Time",
    "\\\\%s\\Processor(_Total)\\%s Privileged Time",
    "\\\\%s\\Memory\\Pages Input/sec",
    "\\\\%s\\Memory\\Pages Output/sec",
    "\\\\%s\\Processor Information(_Total)\\%s Processor Utility",
    "\\\\%s\\Processor Information(_Total)\\%s Privileged Utility",
    "\\\\%s\\Processor Information(_Total)\\%s Processor Time",
    "\\\\%s\\Processor Information(_Total)\\%s Privileged Time",
    "\\\\%s\\Processor Information(_Total)\\Processor Frequency",
    "\\\\%s\\Processor Information(_Total)\\%s Processor Performance",
};

// These are indices into both kPathFormats and slots_, so their order must match the formats.
enum Slot : std::size_t {
    kDiskIdle = 0,
    kDiskRead = 1,
    kDiskWrite = 2,
    kProcessorTime = 3,
    kPrivilegedTime = 4,
    kPagesIn = 5,
    kPagesOut = 6,
    kUtility = 7,
    kPrivilegedUtility = 8,
    kInfoProcessorTime = 9,
    kInfoPrivilegedTime = 10,
    kFrequency = 11,
    kPerformance = 12,
};

double percent(double v) {
    return std::clamp(v, 0.0, 100.0);
}

}  // namespace

void PerfCounterSet::openCounterSet(OsGeneration generation) {
    generation_ = generation;
    // The slots are cleared so that no path, value or handle from an earlier opening survives.
    slots_ = {};
    char name[256];
    std::uint32_t size = sizeof name;
    // Without the computer name no query is opened; query_ stays 0 and collectCounters returns at
    // once.
    if (!platform_.GetComputerNameA(name, &size)) {
        return;
    }
    // Older generations use only the first seven slots, so the Processor Information slots are
    // never added for them.
    slotCount_ = usesNewerCounters(generation) ? kSlots : 7;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        // A format with one %s ignores the second argument; a path too long is cut and not found.
        std::snprintf(slots_[i].path, sizeof slots_[i].path, kPathFormats[i], name, "%");
    }
    if (platform_.PdhOpenQueryA(&query_) != ERROR_SUCCESS) {
        // query_ is zeroed so that collectCounters and closeCounterSet treat the query as not
        // open.
        query_ = 0;
        return;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(slotCount_); ++i) {
        CounterSlot& slot = slots_[i];
        slot.added = platform_.PdhAddCounterA(query_, slot.path, &slot.counter) == ERROR_SUCCESS;
        if (!slot.added) {
            // A counter of 0 marks the slot as holding no handle, which closeCounterSet skips.
            slot.counter = 0;
        }
    }
    // The first sample, so that the first refresh's rates have two to compare.
    platform_.PdhCollectQueryData(query_);
}

void PerfCounterSet::collectCounters(PerfSnapshot& snapshot) {
    if (query_ == 0) {
        return;
    }
    if (platform_.PdhCollectQueryData(query_) == ERROR_SUCCESS) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(slotCount_); ++i) {
            CounterSlot& slot = slots_[i];
            double v = 0;
            // A slot that was not added, or whose read fails, keeps its last value, which is 0
            // before any read.
            if (slot.added &&
                platform_.PdhGetFormattedCounterValue(slot.counter, &v) == ERROR_SUCCESS) {
                slot.value = v;
            }
        }
    }
    // derive runs even after a failed collection, so it writes the kept slot values again.
    derive(snapshot);
}

void PerfCounterSet::derive(PerfSnapshot& snapshot) const {
    const auto value = [this](Slot s) { return slots_[s].value; };
    // Disk idle time is capped above at 100 only.
    snapshot.diskIdle = std::min(value(kDiskIdle), 100.0);
    snapshot.diskReadRate = value(kDiskRead);
    snapshot.diskWriteRate = value(kDiskWrite);
    Slot total = kProcessorTime;
    Slot privileged = kPrivilegedTime;
    // On newer generations the clock is performance percent times frequency: 120 and 2000 MHz give
    // 2.4 GHz.
    if (usesNewerCounters(generation_)) {
        const bool utility = slots_[kUtility].added;
        // Processor Utility is preferred when its counter was added; otherwise the Processor
        // Information time counters are used.
        total = utility ? kUtility : kInfoProcessorTime;
        privileged = utility ? kPrivilegedUtility : kInfoPrivilegedTime;
        // Percent of the nominal clock times its MHz: / 100 for the percentage, / 1000 to GHz.
        snapshot.counterClockGhz = value(kPerformance) * value(kFrequency) / 100000.0;
    } else {
        // A clock of 0 makes ProcessorClock::refreshClock measure the clock instead.
        snapshot.counterClockGhz = 0;
    }
    snapshot.cpuTime = percent(value(total));
    // The non-privileged share is total minus privileged, clamped to 0..100.
    snapshot.cpuNonPrivileged = percent(value(total) - value(privileged));
    snapshot.pagesInRate = value(kPagesIn);
    snapshot.pagesOutRate = value(kPagesOut);
}

void PerfCounterSet::closeCounterSet() {
    if (query_ == 0) {
        return;
    }
    // Only the first slotCount_ slots can hold counter handles.
    for (std::size_t i = 0; i < static_cast<std::size_t>(slotCount_); ++i) {
        CounterSlot& slot = slots_[i];
        if (slot.counter != 0) {
            platform_.PdhRemoveCounter(slot.counter);
        }
        slot.counter = 0;
    }
    platform_.PdhCloseQuery(query_);
    // Zeroing the query makes a second call, such as the destructor's after an explicit close, do
    // nothing.
    query_ = 0;
}

}  // namespace tarnel
