/*
 * Builds the graph's scale label, the value of one of five divisions, from the quantity's ceiling.
 * Quantities outside the box get an empty text. Processor quantities always read "20% / div".
 * Memory and page-file megabytes print as a plain integer of ceiling/5. Pages do so only for an
 * append. Every other case groups thousands; for example, ceiling 1000 gives "200 / div".
 */
#include "engine/watch/ScaleText.h"

#include <cstdint>

#include "engine/watch/FormatThousands.h"
#include "engine/watch/Truncate.h"

namespace tarnel {

ShortText scaleText(GraphQuantity q, double ceiling, ScaleTextWriter writer) {
    const auto group = ceilingGroupOf(q);
    if (!group) {
        return {};
    }
    switch (*group) {
        case CeilingGroup::Processor:
            // The percent sign goes in as an argument, because a bare one in the format would
            // start a conversion.
            return printShort("20%s / div", "%");
        case CeilingGroup::PhysicalMemory:
        case CeilingGroup::MachinePageFile:
            return printShort("%dMB / div", truncateTo<int>(ceiling) / 5);
        case CeilingGroup::Pages:
            if (writer == ScaleTextWriter::Append) {
                return printShort("%d / div", truncateTo<int>(ceiling) / 5);
            }
            break;
        case CeilingGroup::Memory:
        case CeilingGroup::ProcessPageFile:
        case CeilingGroup::InputOutput:
        case CeilingGroup::Disk:
            break;
    }
    char grouped[32];
    formatThousands(truncateTo<std::int64_t>(ceiling / 5), grouped);
    return printShort("%s / div", grouped);
}

}  // namespace tarnel
