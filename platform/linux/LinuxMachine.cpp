// The machine-wide operations of the Linux platform.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/TextCopy.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LocaleCodes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace tarnel {

namespace {

// This computer's name within buffer, or nullopt.
std::optional<std::string_view> hostName(std::span<char, HOST_NAME_MAX + 1> buffer) {
    if (::gethostname(buffer.data(), buffer.size()) != 0) {
        return std::nullopt;
    }
    buffer.back() = '\0';
    return std::string_view(buffer.data());
}

std::string_view environmentLocale() {
    return linux_platform::characterLocaleName(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                               std::getenv("LANG"));
}

}  // namespace

void LinuxPlatform::GetSystemInfo(SYSTEM_INFO* info) {
    if (info == nullptr) {
        return;
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = online > 0 ? static_cast<std::uint32_t>(online) : 1;
}

std::optional<linux_platform::MeminfoFields> LinuxPlatform::readMeminfo() {
    if (!meminfo_) {
        meminfo_.reset(::openat(procRoot_.get(), "meminfo", O_RDONLY | O_CLOEXEC));
    }
    const auto text = buffer_.readWhole(meminfo_.get());
    return text ? linux_platform::parseMeminfo(*text) : std::nullopt;
}

bool LinuxPlatform::GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
    const auto m = status != nullptr ? readMeminfo() : std::nullopt;
    if (!m) {
        return false;
    }
    // The page file is the commit limit, memory and swap together: what committed memory may
    // grow to.
    const std::uint64_t commitLimit = (m->totalKb + m->swapTotalKb) * 1024;
    const std::uint64_t committed = m->committedKb * 1024;
    status->ullTotalPhys = m->totalKb * 1024;
    status->ullAvailPhys = m->availableKb * 1024;
    status->ullTotalPageFile = commitLimit;
    status->ullAvailPageFile = committed < commitLimit ? commitLimit - committed : 0;
    return true;
}

void LinuxPlatform::GlobalMemoryStatus(MEMORYSTATUS* status) {
    if (status == nullptr) {
        return;
    }
    MEMORYSTATUSEX ex;
    *status = MEMORYSTATUS{};
    if (GlobalMemoryStatusEx(&ex)) {
        status->dwTotalPhys = ex.ullTotalPhys;
        status->dwAvailPhys = ex.ullAvailPhys;
        status->dwTotalPageFile = ex.ullTotalPageFile;
        status->dwAvailPageFile = ex.ullAvailPageFile;
    }
}

bool LinuxPlatform::GetVersionExA(OSVERSIONINFOA* info) {
    if (info == nullptr) {
        return false;
    }
    // The newest generation the program knows, so that it takes the newer counters.
    info->dwMajorVersion = 10;
    info->dwMinorVersion = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    return true;
}

bool LinuxPlatform::GetComputerNameA(char* buffer, std::uint32_t* size) {
    char host[HOST_NAME_MAX + 1];
    const auto name = hostName(host);
    if (buffer == nullptr || size == nullptr || !name) {
        return false;
    }
    if (name->size() + 1 > *size) {
        *size = static_cast<std::uint32_t>(name->size() + 1);
        return false;
    }
    *size = copyTruncated(*name, buffer, *size);
    return true;
}

std::uint32_t LinuxPlatform::timeGetTime() {
    return static_cast<std::uint32_t>(linux_platform::monotonicNanoseconds() / 1000000);
}

void LinuxPlatform::Sleep(std::uint32_t ms) {
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

bool LinuxPlatform::hasTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & (1U << 4)) != 0;
#else
    return false;
#endif
}

std::uint64_t LinuxPlatform::readTimeStampCounter() {
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return 0;
#endif
}

std::uint32_t LinuxPlatform::GetACP() {
    return linux_platform::codePageOfLocale(environmentLocale());
}

std::uint32_t LinuxPlatform::GetSystemDefaultLCID() {
    return linux_platform::localeIdOfLocale(environmentLocale());
}

LONG LinuxPlatform::RegOpenKeyA(HKEY root, const char* subKey, HKEY* result) {
    return registry_.open(root, subKey, result);
}

LONG LinuxPlatform::RegQueryValueExA(HKEY key, const char* valueName, std::uint32_t* type,
                                     std::uint8_t* data, std::uint32_t* cb) {
    return registry_.query(key, valueName, type, data, cb);
}

LONG LinuxPlatform::RegCloseKey(HKEY key) {
    return registry_.close(key);
}

PDH_STATUS LinuxPlatform::PdhOpenQueryA(PDH_HQUERY* query) {
    return counters_.open(query);
}

PDH_STATUS LinuxPlatform::PdhAddCounterA(PDH_HQUERY query, const char* path,
                                         PDH_HCOUNTER* counter) {
    char host[HOST_NAME_MAX + 1];
    const auto name = hostName(host);
    return name ? counters_.add(query, path, *name, counter) : PDH_CSTATUS_NO_MACHINE;
}

PDH_STATUS LinuxPlatform::PdhCollectQueryData(PDH_HQUERY query) {
    return counters_.collect(query);
}

PDH_STATUS LinuxPlatform::PdhGetFormattedCounterValue(PDH_HCOUNTER counter, double* value) {
    return counters_.value(counter, value);
}

PDH_STATUS LinuxPlatform::PdhRemoveCounter(PDH_HCOUNTER counter) {
    return counters_.remove(counter);
}

PDH_STATUS LinuxPlatform::PdhCloseQuery(PDH_HQUERY query) {
    return counters_.close(query);
}

}  // namespace tarnel
