// The scripted platform's machine: the sample and clocks as scripted.
#include <algorithm>

#include "platform/scripted/ScriptedPlatform.h"

namespace tarnel {

std::uint32_t ScriptedPlatform::processorCount() {
    // A scripted count of 0 is still reported as one processor.
    return std::max<std::uint32_t>(processors, 1);
}

std::uint64_t ScriptedPlatform::monotonicMs() {
    return nowMs;
}

void ScriptedPlatform::advance(std::uint64_t ms) {
    nowMs += ms;
    // The counter moves with the clock: advance(10) at 2,400,000 per millisecond adds 24,000,000.
    tsc += tscPerMs * ms;
}

void ScriptedPlatform::sleepMs(std::uint32_t ms) {
    sleptMs += ms;
    advance(ms);
}

std::optional<std::uint64_t> ScriptedPlatform::timeStampCounter() {
    return tscPresent ? std::optional(tsc) : std::nullopt;
}

void ScriptedPlatform::sampleMachine(MachineSample& sample) {
    if (onSampleMachine) {
        onSampleMachine(machine);
    }
    ++machineSamples;
    sample = machine;
    // The scripted clock, converted to nanoseconds, overrides any takenNs the script left in
    // machine.
    sample.takenNs = nowMs * 1000000;
}

}  // namespace tarnel
