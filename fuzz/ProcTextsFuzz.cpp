// One process's /proc texts: stat, io and status.
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/linux/ProcessText.h"

using namespace tarnel::linux_platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tarnel::fuzz::textOf(data, size);
    const auto stat = parseStat(text);
    (void)parseIo(text);
    (void)parseStatusMemory(text);
    if (stat) {
        // The name may hold anything but its end: more text after the fields changes none of them.
        const auto again = parseStat(std::string(text) + " 7");
        tarnel::fuzz::require(again && again->userTicks == stat->userTicks &&
                                  again->kernelTicks == stat->kernelTicks &&
                                  again->startTicks == stat->startTicks,
                              "stat fields do not depend on what follows them");
    }
    return 0;
}
