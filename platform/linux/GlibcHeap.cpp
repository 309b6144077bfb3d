#include "platform/linux/GlibcHeap.h"

#include <algorithm>
#include <cstring>

namespace tarnel::linux_platform {

namespace {

// A thread arena's heaps are mapped at multiples of their largest size (HEAP_MAX_SIZE).
constexpr std::uint64_t kArenaHeapAlign = std::uint64_t{64} << 20;
// The heap header (heap_info) is 32 or 48 bytes, as the version has it; the arena follows it.
constexpr std::uint64_t kMaxHeapHeader = 64;
// struct malloc_state of glibc 2.27 and later, and the offset of its top-chunk pointer.
constexpr std::uint64_t kArenaSize = 2200;
constexpr std::uint64_t kArenaTopOffset = 96;

constexpr std::uint64_t kChunkHeader = 16;
// The first word of a chunk's header: the size of the chunk before it, while that one is free.
constexpr std::uint64_t kPrevSizeWord = 8;
constexpr std::uint64_t kMinChunk = 32;
constexpr std::uint64_t kAlign = 16;
constexpr std::uint64_t kPrevInUse = 1;
constexpr std::uint64_t kIsMmapped = 2;
constexpr std::uint64_t kSizeFlags = 7;

std::optional<std::uint64_t> readWord(const RemoteRead& read, std::uint64_t address) {
    std::uint8_t bytes[8];
    if (read(address, bytes) != sizeof bytes) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Chunks are 16-aligned, so that the block behind each 16-byte header is.
std::uint64_t alignChunk(std::uint64_t address) {
    return (address + kAlign - 1) & ~(kAlign - 1);
}

}  // namespace

bool isMainHeap(const Mapping& m) {
    return m.backing == Backing::Heap;
}

HeapLayout mainHeapLayout(const Mapping& m) {
    return {alignChunk(m.start), m.end, std::nullopt};
}

std::optional<HeapLayout> arenaHeapLayout(const Mapping& m, const RemoteRead& read) {
    if (m.backing != Backing::PrivateAnonymous || !m.read || !m.write || m.execute ||
        m.start % kArenaHeapAlign != 0) {
        return std::nullopt;
    }
    const auto arena = readWord(read, m.start);
    if (!arena || *arena <= m.start || *arena - m.start > kMaxHeapHeader || *arena % kAlign != 0 ||
        m.end - *arena < kArenaSize + kMinChunk) {
        return std::nullopt;
    }
    const auto top = readWord(read, *arena + kArenaTopOffset);
    if (!top) {
        return std::nullopt;
    }
    HeapLayout layout{alignChunk(*arena + kArenaSize), m.end, std::nullopt};
    // After the arena grew into a further heap, its top lies there and this heap ends in a
    // fence post that the size checks stop at.
    if (*top >= layout.first && *top < m.end && *top % kAlign == 0) {
        layout.top = *top;
    }
    return layout;
}

Block blockOf(const Chunk& chunk) {
    // The walk delivers only chunks of at least kMinChunk bytes.
    return {chunk.address + kChunkHeader,
            chunk.size - (chunk.free ? kChunkHeader : kChunkHeader - kPrevSizeWord)};
}

ChunkWalk::ChunkWalk(std::size_t windowSize, std::size_t maxChunks)
    : maxChunks_(maxChunks), window_(std::max<std::size_t>(windowSize, 8)) {}

void ChunkWalk::start(const HeapLayout& layout, RemoteRead read) {
    layout_ = layout;
    read_ = std::move(read);
    cursor_ = layout.first;
    count_ = 0;
    ended_ = false;
    windowLength_ = 0;
}

std::optional<Chunk> ChunkWalk::next() {
    if (ended_ || count_ >= maxChunks_) {
        ended_ = true;
        return std::nullopt;
    }
    // Until this chunk proves sound.
    ended_ = true;
    const std::uint64_t at = cursor_;
    const std::uint64_t bound = layout_.bound;
    if (at >= bound || bound - at < kChunkHeader || (layout_.top && at > *layout_.top)) {
        return std::nullopt;
    }
    const auto field = word(at + 8);
    if (!field) {
        return std::nullopt;
    }
    const std::uint64_t size = *field & ~kSizeFlags;
    if (size % kAlign != 0 || size < kMinChunk || size > bound - at || (*field & kIsMmapped) != 0) {
        return std::nullopt;
    }
    const std::uint64_t after = at + size;
    bool free = true;
    if (!(layout_.top && at == *layout_.top) && after != bound) {
        if (bound - after < kChunkHeader) {
            return std::nullopt;
        }
        const auto nextField = word(after + 8);
        if (!nextField) {
            return std::nullopt;
        }
        free = (*nextField & kPrevInUse) == 0;
        ended_ = false;
    }
    cursor_ = after;
    ++count_;
    return Chunk{at, size, free};
}

std::optional<std::uint64_t> ChunkWalk::word(std::uint64_t address) {
    if (address < windowStart_ || address - windowStart_ > windowLength_ ||
        windowLength_ - (address - windowStart_) < 8) {
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(window_.size(), layout_.bound - address));
        windowStart_ = address;
        windowLength_ = std::min(read_(address, std::span(window_.data(), want)), want);
        if (windowLength_ < 8) {
            return std::nullopt;
        }
    }
    std::uint64_t value = 0;
    std::memcpy(&value, window_.data() + (address - windowStart_), sizeof value);
    return value;
}

}  // namespace tarnel::linux_platform
