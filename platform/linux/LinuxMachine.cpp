// The machine-wide operations of the Linux platform.
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/linux/Clock.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/MachineText.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace tarnel {

std::uint32_t LinuxPlatform::processorCount() {
    // sysconf gives -1 when it cannot tell the count; 1 is returned then, so the result is never
    // 0.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<std::uint32_t>(online) : 1;
}

std::uint64_t LinuxPlatform::monotonicMs() {
    return linux_platform::nanosecondsOf(CLOCK_MONOTONIC) / 1000000;
}

void LinuxPlatform::sleepMs(std::uint32_t ms) {
    // nanosleep writes the unslept remainder back into left, so an interrupted wait resumes for
    // what is left; 1500 ms starts as {1 s, 500000000 ns}.
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

std::optional<std::uint64_t> LinuxPlatform::timeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    // CPUID leaf 1 sets EDX bit 4 when a time-stamp counter exists; without it, or off x86, there
    // is no value.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & (1U << 4)) != 0) {
        return __rdtsc();
    }
#endif
    return std::nullopt;
}

void LinuxPlatform::sampleMachine(MachineSample& sample) {
    // The sample is stamped on the monotonic clock before its figures are read.
    sample.takenNs = linux_platform::nanosecondsOf(CLOCK_MONOTONIC);
    machine_.read(sample);
}

std::string LinuxPlatform::characterLocale() {
    return std::string(linux_platform::characterLocaleName(
        std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG")));
}

}  // namespace tarnel
