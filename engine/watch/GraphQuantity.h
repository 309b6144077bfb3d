// The quantity the graph shows, in the order of the graph-quantity box, and the scale ceiling
// group each one shares.
#pragma once

#include <optional>

namespace tarnel {

// The box's index; a value outside Cpu..PerfPagesOut stands for "no selection".
enum class GraphQuantity : int {
    Cpu = 0,
    Memory,
    PageFile,
    IoRead,
    IoWrite,
    IoOther,
    PerfCpu,
    PerfDiskRead,
    PerfDiskWrite,
    PerfDiskActive,
    PerfPhysMem,
    PerfPageFile,
    PerfPagesIn,
    PerfPagesOut,
};

// Processor is the fixed top of 100 of the percentages; every other group grows.
enum class CeilingGroup : int {
    Processor = 0,
    Memory,
    ProcessPageFile,
    InputOutput,
    Disk,
    PhysicalMemory,
    MachinePageFile,
    Pages,
};

inline constexpr int kCeilingGroupCount = 8;

// None for a quantity outside the box.
std::optional<CeilingGroup> ceilingGroupOf(GraphQuantity q);

}  // namespace tarnel
