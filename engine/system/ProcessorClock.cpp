/*
 * Gives the processor clock in GHz for the counter variant. refreshClock passes on the counter
 * figure when the generation uses the newer counters and the figure is not 0. Otherwise
 * measureClockMhz measures the clock with the time-stamp counter over the milliseconds since the
 * last refresh. With no such counter, it returns the registry's figure, read on the first call
 * only.
 */
#include "engine/system/ProcessorClock.h"

#include <algorithm>

#include "platform/Platform.h"

namespace tarnel {

double ProcessorClock::refreshClock(double counterClockGhz, OsGeneration generation) {
    if (!state_.refreshed) {
        // The first measurement is given half a second.
        state_.lastRefreshMs = platform_.timeGetTime() - 500;
        state_.refreshed = true;
    }
    const std::uint32_t now = platform_.timeGetTime();
    double ghz = counterClockGhz;
    if (counterClockGhz == 0 || !usesNewerCounters(generation)) {
        // timeGetTime is a 32-bit millisecond count. The unsigned difference, cast to signed,
        // stays correct across its wrap.
        ghz = measureClockMhz(static_cast<std::int32_t>(now - state_.lastRefreshMs)) / 1000.0;
    }
    state_.lastRefreshMs = now;
    return ghz;
}

double ProcessorClock::measureClockMhz(std::int32_t elapsedMs) {
    if (state_.firstMeasurement) {
        state_.hasTsc = platform_.hasTimeStampCounter();
    }
    if (!state_.hasTsc) {
        // The registry is read on the first call only; every later call returns that same figure,
        // or what registryMhz held if the read failed.
        if (state_.firstMeasurement) {
            readRegistryMhz();
            state_.firstMeasurement = false;
        }
        return static_cast<double>(state_.registryMhz);
    }
    if (state_.firstMeasurement) {
        state_.firstMeasurement = false;
        const std::uint32_t t0 = platform_.timeGetTime();
        state_.tscReference = platform_.readTimeStampCounter();
        // Measured as time since t0, so a wrap of the tick count neither skips nor prolongs it.
        while (static_cast<std::int32_t>(platform_.timeGetTime() - t0) < elapsedMs) {
            platform_.Sleep(100);
        }
    }
    const std::uint64_t t = platform_.readTimeStampCounter();
    const std::uint64_t d = std::max(t, state_.tscReference) - std::min(t, state_.tscReference);
    state_.tscReference = t;
    if (elapsedMs > 0) {
        // Ticks per millisecond are divided in integers, so the remainder is dropped before the
        // division by 1000 to MHz.
        state_.lastMhz = static_cast<double>(d / static_cast<std::uint64_t>(elapsedMs)) / 1000.0;
    }
    return state_.lastMhz;
}

void ProcessorClock::readRegistryMhz() {
    HKEY key = 0;
    if (platform_.RegOpenKeyA(HKEY_LOCAL_MACHINE,
                              "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                              &key) != ERROR_SUCCESS) {
        return;
    }
    std::int32_t mhz = 0;
    std::uint32_t type = 0;
    std::uint32_t size = sizeof mhz;
    // The value is taken only when the query succeeds and its type is REG_DWORD; otherwise
    // registryMhz keeps its value.
    if (platform_.RegQueryValueExA(key, "~MHz", &type, reinterpret_cast<std::uint8_t*>(&mhz),
                                   &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
        state_.registryMhz = mhz;
    }
    // The key is closed whether or not the query succeeded, once it was opened.
    platform_.RegCloseKey(key);
}

}  // namespace tarnel
