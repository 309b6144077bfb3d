// The heap chunk walk over an arbitrary image of a heap: whatever the target's memory holds, the
// walk stays inside the heap, its chunks follow each other, and it ends.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/linux/GlibcHeap.h"

using namespace tarnel::linux_platform;
using tarnel::Mapping;
using tarnel::fuzz::require;

namespace {

// At a thread arena heap's alignment, so the image can pass for one.
constexpr std::uint64_t kImageBase = std::uint64_t{64} << 20;
constexpr std::size_t kMaxChunks = 4096;

void walk(const HeapLayout& layout, const RemoteRead& read, std::size_t windowSize) {
    ChunkWalk chunks(windowSize, kMaxChunks);
    chunks.start(layout, read);
    std::uint64_t expected = layout.first;
    std::size_t count = 0;
    while (const auto chunk = chunks.next()) {
        require(chunk->address == expected, "each chunk starts where the last ended");
        require(chunk->size >= 32 && chunk->size % 16 == 0, "chunk sizes are sound");
        require(chunk->size <= layout.bound - chunk->address, "chunks end inside the heap");
        expected = chunk->address + chunk->size;
        require(++count <= kMaxChunks, "the walk is capped");
    }
    require(!chunks.next(), "an ended walk stays ended");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const auto windowSize = input.ConsumeIntegralInRange<std::size_t>(8, 512);
    // Bytes the target lets us read, fewer than the mapping holds when it is cut short.
    const auto readable = input.ConsumeIntegral<std::uint16_t>();
    const auto extra = input.ConsumeIntegralInRange<std::uint64_t>(0, 4096);
    const std::vector<std::uint8_t> image = input.ConsumeRemainingBytes<std::uint8_t>();

    const RemoteRead read = [&](std::uint64_t address, std::span<std::uint8_t> into) {
        const std::uint64_t limit = std::min<std::uint64_t>(image.size(), readable);
        if (address < kImageBase || address - kImageBase >= limit) {
            return std::size_t{0};
        }
        const std::uint64_t offset = address - kImageBase;
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), limit - offset));
        std::memcpy(into.data(), image.data() + offset, n);
        return n;
    };
    Mapping heap;
    heap.start = kImageBase;
    heap.end = kImageBase + image.size() + extra;
    heap.read = heap.write = true;
    if (heap.end > heap.start) {
        walk(mainHeapLayout(heap), read, windowSize);
        if (const auto arena = arenaHeapLayout(heap, read)) {
            require(arena->first >= heap.start && arena->bound == heap.end,
                    "an arena's heap lies in its mapping");
            walk(*arena, read, windowSize);
        }
    }
    return 0;
}
