// Memory the program freed goes back to the system. The C library keeps freed memory for the
// program's next allocations, and scattered small blocks that stay in use keep whole stretches of
// it from going back by themselves: after a look at a big address space that is tens of
// megabytes, which a monitor left running for days should not hold.
#pragma once

namespace tarnel {

void returnFreedMemory();

// Returns what was freed when it goes: a member declared first ends after every other member.
struct ReturnsFreedMemory {
    ReturnsFreedMemory() = default;
    ReturnsFreedMemory(const ReturnsFreedMemory&) = delete;
    ReturnsFreedMemory& operator=(const ReturnsFreedMemory&) = delete;
    ~ReturnsFreedMemory() { returnFreedMemory(); }
};

}  // namespace tarnel
