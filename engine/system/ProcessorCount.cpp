/*
 * Asks the platform's system information for the processor count, raising a reported 0 to 1.
 */
#include "engine/system/ProcessorCount.h"

#include <algorithm>

#include "platform/Platform.h"

namespace tarnel {

std::uint32_t readProcessorCount(Platform& platform) {
    SYSTEM_INFO info;
    platform.GetSystemInfo(&info);
    return std::max<std::uint32_t>(info.dwNumberOfProcessors, 1);
}

}  // namespace tarnel
