/*
 * Maps the major and minor version numbers and the platform id from GetVersionExA to a small
 * generation code. Any version the switch does not list gets 13, which usesNewerCounters treats as
 * newer.
 */
#include "engine/system/OsGeneration.h"

#include "platform/Platform.h"

namespace tarnel {

namespace {
constexpr OsGeneration kUnknown = 13;
}

OsGeneration osGenerationOf(std::uint32_t major, std::uint32_t minor, std::uint32_t platformId) {
    switch (major) {
        case 3:
            return 3;
        case 4:
            switch (minor) {
                case 0:
                    // Version 4.0 splits on the platform id: VER_PLATFORM_WIN32_WINDOWS gives 0,
                    // and any other id gives 4.
                    return platformId == VER_PLATFORM_WIN32_WINDOWS ? 0 : 4;
                case 10:
                    return 1;
                case 90:
                    return 2;
                default:
                    return kUnknown;
            }
        case 5:
            // Versions 5.0, 5.1 and 5.2 give 5, 6 and 7; a higher minor version gives 13.
            return minor <= 2 ? static_cast<OsGeneration>(5 + minor) : kUnknown;
        case 6:
            // Versions 6.0 to 6.3 give 8 to 11. For example, 6.1 gives 9, the first code that
            // usesNewerCounters accepts.
            return minor <= 3 ? static_cast<OsGeneration>(8 + minor) : kUnknown;
        case 10:
            return 12;
        default:
            return kUnknown;
    }
}

OsGeneration readOsGeneration(Platform& platform) {
    OSVERSIONINFOA info;
    platform.GetVersionExA(&info);
    return osGenerationOf(info.dwMajorVersion, info.dwMinorVersion, info.dwPlatformId);
}

}  // namespace tarnel
