// The machine-wide kernel texts: meminfo, stat, diskstats, vmstat, cpuinfo and number files.
#include "fuzz/FuzzCheck.h"
#include "platform/linux/MachineText.h"
#include "platform/linux/TextScan.h"

using namespace tarnel::linux_platform;

// The same bytes go to every parser; only the diskstats lines are checked, and the other parsers
// need only return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = tarnel::fuzz::textOf(data, size);
    (void)parseMeminfo(text);
    (void)parseVmstat(text);
    (void)parseCpuinfoMhz(text);
    (void)parseNumberFile(text);
    (void)parseCpuLine(text);
    std::string_view lines = text;
    // The loop stops once takeLine gives no further line.
    while (const auto line = takeLine(lines)) {
        if (const auto disk = parseDiskstatsLine(*line)) {
            // The name must be a view into the line's own bytes, checked at both its start and its
            // end.
            tarnel::fuzz::require(
                disk->name.data() >= line->data() &&
                    disk->name.data() + disk->name.size() <= line->data() + line->size(),
                "a disk's name lies within its line");
        }
    }
    return 0;
}
