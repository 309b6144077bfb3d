// The C library's (glibc, x86-64) heaps read from outside the process: the main heap ([heap]) and
// the first heap of each thread arena. Everything read is untrusted: a size that is not
// 16-aligned, below 32, past the heap's end or marked as separately mapped ends the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/AddressSpace.h"

namespace tarnel::linux_platform {

// Reads the target's bytes from address into `into`; the count delivered, up to the first
// unreadable byte.
using RemoteRead = std::function<std::size_t(std::uint64_t address, std::span<std::uint8_t> into)>;

// Where a heap's chunks lie.
struct HeapLayout {
    std::uint64_t first = 0;  // the first chunk
    std::uint64_t bound = 0;  // the end of the heap's mapping
    // The arena's top chunk (its unused end) when it lies in this heap.
    std::optional<std::uint64_t> top;
};

bool isMainHeap(const Mapping& m);
HeapLayout mainHeapLayout(const Mapping& m);

// A thread arena's first heap: an anonymous read-write mapping at a 64 MiB boundary whose header
// names an arena right behind it. None when the mapping is not one.
std::optional<HeapLayout> arenaHeapLayout(const Mapping& m, const RemoteRead& read);

// One allocator chunk: its header's address and its size, header included.
struct Chunk {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
    // The next chunk's PREV_INUSE bit is clear, or it is the top. Blocks kept in the thread cache
    // or the fast bins still count as in use there.
    bool free = false;
};

// The block a chunk holds, as its program sees it: where malloc's pointer points, and the bytes
// the program may use there. A block in use reaches over the next chunk's first word, which only
// a free chunk needs; a free block ends at the next chunk's header.
struct Block {
    std::uint64_t address = 0;
    std::uint64_t size = 0;
};

Block blockOf(const Chunk& chunk);

// Walks a heap's chunks from its first to its top or end, reading the heap in windows.
class ChunkWalk {
  public:
    static constexpr std::size_t kWindowSize = 256 * 1024;
    static constexpr std::size_t kMaxChunks = 1 << 20;

    explicit ChunkWalk(std::size_t windowSize = kWindowSize, std::size_t maxChunks = kMaxChunks);

    void start(const HeapLayout& layout, RemoteRead read);
    // The next chunk, or none when the walk has ended.
    std::optional<Chunk> next();

  private:
    // The 8 bytes at address, from the window or a new window read there.
    std::optional<std::uint64_t> word(std::uint64_t address);

    HeapLayout layout_;
    RemoteRead read_;
    std::uint64_t cursor_ = 0;
    std::size_t count_ = 0;
    std::size_t maxChunks_;
    bool ended_ = true;
    std::vector<std::uint8_t> window_;
    std::uint64_t windowStart_ = 0;
    std::size_t windowLength_ = 0;
};

}  // namespace tarnel::linux_platform
