/*
 * Computes the graph's scale: which ceiling group a quantity shares, how a value rounds up to a
 * nice top, and the label giving one fifth of that top per division. The label's form depends on
 * the group and, for the pages quantities, on who writes it.
 */
#include "engine/watch/GraphScale.h"

#include <cmath>
#include <cstdint>

namespace tarnel {

std::optional<CeilingGroup> ceilingGroupOf(GraphQuantity q) {
    switch (q) {
        case GraphQuantity::Cpu:
        case GraphQuantity::PerfCpu:
        case GraphQuantity::PerfDiskActive:
            return CeilingGroup::Processor;
        case GraphQuantity::Memory:
            return CeilingGroup::Memory;
        case GraphQuantity::PageFile:
            return CeilingGroup::ProcessPageFile;
        case GraphQuantity::IoRead:
        case GraphQuantity::IoWrite:
        case GraphQuantity::IoOther:
            return CeilingGroup::InputOutput;
        case GraphQuantity::PerfDiskRead:
        case GraphQuantity::PerfDiskWrite:
            return CeilingGroup::Disk;
        case GraphQuantity::PerfPhysMem:
            return CeilingGroup::PhysicalMemory;
        case GraphQuantity::PerfPageFile:
            return CeilingGroup::MachinePageFile;
        case GraphQuantity::PerfPagesIn:
        case GraphQuantity::PerfPagesOut:
            return CeilingGroup::Pages;
    }
    return std::nullopt;
}

double niceCeiling(double x) {
    // p is the smallest power of ten not below x: 101 gives p = 1000, and the checks below then
    // pick 250.
    const double p = std::pow(10.0, std::ceil(std::log10(x)));
    if (0.25 * p > x) {
        return 0.25 * p;
    }
    if (0.5 * p > x) {
        return 0.5 * p;
    }
    return p;
}

ShortText scaleText(GraphQuantity q, double ceiling, ScaleTextWriter writer) {
    const auto group = ceilingGroupOf(q);
    if (!group) {
        return {};
    }
    switch (*group) {
        case CeilingGroup::Processor:
            // The fixed top of 100 in five divisions; the percent sign comes in as an argument.
            return printShort("20%s / div", "%");
        case CeilingGroup::PhysicalMemory:
        case CeilingGroup::MachinePageFile:
            // A ceiling of 1000 reads "200MB / div".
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
    // Every case that breaks out of the switch groups thousands: a ceiling of 25000 reads "5,000 /
    // div".
    char grouped[32];
    formatThousands(truncateTo<std::int64_t>(ceiling / 5), grouped);
    return printShort("%s / div", grouped);
}

}  // namespace tarnel
