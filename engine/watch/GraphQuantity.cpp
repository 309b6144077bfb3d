/*
 * Maps each graph quantity to the ceiling group whose scale top it shares. The three percentages
 * share the processor group, the three I/O counters share one group, the disk read and write rates
 * share another, and the two page rates a third.
 */
#include "engine/watch/GraphQuantity.h"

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
    // Reached only for a value outside the enumerators, which stands for the box's "no selection".
    return std::nullopt;
}

}  // namespace tarnel
