// The chunk walk and the arena-heap check over heap images built in memory: sound heaps in small
// and large windows, and every kind of damage that must end a walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "platform/linux/GlibcHeap.h"

namespace tarnel::linux_platform {
namespace {

constexpr std::uint64_t kBase = 0x10000;
constexpr std::uint64_t kPrevInUse = 1;

// A heap image at kBase whose bytes past `readable` cannot be read.
struct HeapImage {
    explicit HeapImage(std::size_t size) : bytes(size), readable(size) {}

    void setField(std::uint64_t offset, std::uint64_t value) {
        std::memcpy(bytes.data() + offset + 8, &value, sizeof value);
    }

    RemoteRead reader() {
        return [this](std::uint64_t address, std::span<std::uint8_t> into) -> std::size_t {
            if (address < kBase || address - kBase >= readable) {
                return 0;
            }
            const std::size_t n = std::min<std::size_t>(into.size(), readable - (address - kBase));
            std::memcpy(into.data(), bytes.data() + (address - kBase), n);
            return n;
        };
    }

    std::vector<std::uint8_t> bytes;
    std::size_t readable;
};

struct Expected {
    std::uint64_t offset;
    std::uint64_t size;
    bool free;
};

std::vector<Expected> walkAll(ChunkWalk& walk) {
    std::vector<Expected> chunks;
    while (const auto chunk = walk.next()) {
        chunks.push_back({chunk->address - kBase, chunk->size, chunk->free});
    }
    EXPECT_FALSE(walk.next()) << "an ended walk stays ended";
    return chunks;
}

bool operator==(const Expected& a, const Expected& b) {
    return a.offset == b.offset && a.size == b.size && a.free == b.free;
}

void PrintTo(const Expected& e, std::ostream* out) {
    *out << std::hex << "{+" << e.offset << " size " << e.size << (e.free ? " free}" : " used}");
}

// Chunks at +0 (0x290 used), +0x290 (0x40 free), +0x2d0 (0x30 used), +0x300 (0x50 used), and
// the top from +0x350 to the end, 0x1000.
HeapImage soundHeap() {
    HeapImage heap(0x1000);
    heap.setField(0, 0x290 | kPrevInUse);
    heap.setField(0x290, 0x40 | kPrevInUse);
    heap.setField(0x2d0, 0x30);  // its predecessor is free
    heap.setField(0x300, 0x50 | kPrevInUse);
    heap.setField(0x350, 0xcb0 | kPrevInUse);
    return heap;
}

const std::vector<Expected> kSoundChunks = {
    {0, 0x290, false},    {0x290, 0x40, true},  {0x2d0, 0x30, false},
    {0x300, 0x50, false}, {0x350, 0xcb0, true},  // the top, reaching the end
};

TEST(ChunkWalk, SoundHeapReadsTheSameInAnyWindow) {
    for (const std::size_t window : {std::size_t{8}, std::size_t{24}, std::size_t{4096}}) {
        SCOPED_TRACE(window);
        HeapImage heap = soundHeap();
        ChunkWalk walk(window);
        walk.start({kBase, kBase + 0x1000, std::nullopt}, heap.reader());
        EXPECT_EQ(walkAll(walk), kSoundChunks);
    }
}

TEST(ChunkWalk, EndsAtTheArenasTop) {
    HeapImage heap = soundHeap();
    ChunkWalk walk;
    // The top ends before the mapping does; what lies after it is never walked.
    walk.start({kBase, kBase + 0x1000, kBase + 0x300}, heap.reader());
    const std::vector<Expected> expected = {
        {0, 0x290, false}, {0x290, 0x40, true}, {0x2d0, 0x30, false}, {0x300, 0x50, true}};
    EXPECT_EQ(walkAll(walk), expected);
}

TEST(ChunkWalk, DamageEndsTheWalkBeforeTheDamagedChunk) {
    struct Case {
        const char* name;
        // Written as the size field of the chunk at +0x2d0, whose predecessor stays free.
        std::uint64_t field;
    };
    const Case cases[] = {
        {"zero size", 0},
        {"misaligned", 0x38},
        {"below the smallest chunk", 0x10},
        {"past the end", 0x2000},
        {"wrapping back to the chunk before", 0 - std::uint64_t{0x40}},
        {"marked as mapped apart", 0x30 | 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeapImage heap = soundHeap();
        heap.setField(0x2d0, c.field);
        ChunkWalk walk;
        walk.start({kBase, kBase + 0x1000, std::nullopt}, heap.reader());
        const std::vector<Expected> expected(kSoundChunks.begin(), kSoundChunks.begin() + 2);
        EXPECT_EQ(walkAll(walk), expected);
    }
}

TEST(ChunkWalk, UnreadableBytesEndTheWalk) {
    HeapImage heap = soundHeap();
    heap.readable = 0x300;  // the header of the chunk at +0x300 cannot be read
    ChunkWalk walk(64);
    walk.start({kBase, kBase + 0x1000, std::nullopt}, heap.reader());
    // The chunk before cannot show whether it is free, so it is not listed either.
    const std::vector<Expected> expected(kSoundChunks.begin(), kSoundChunks.begin() + 2);
    EXPECT_EQ(walkAll(walk), expected);
}

TEST(ChunkWalk, StopsAtTheCap) {
    HeapImage heap = soundHeap();
    ChunkWalk walk(ChunkWalk::kWindowSize, 3);
    walk.start({kBase, kBase + 0x1000, std::nullopt}, heap.reader());
    const std::vector<Expected> expected(kSoundChunks.begin(), kSoundChunks.begin() + 3);
    EXPECT_EQ(walkAll(walk), expected);
}

// Words of a sparse address space.
RemoteRead wordReader(const std::map<std::uint64_t, std::uint64_t>& words) {
    return [&words](std::uint64_t address, std::span<std::uint8_t> into) -> std::size_t {
        const auto found = words.find(address);
        if (found == words.end() || into.size() != 8) {
            return 0;
        }
        std::memcpy(into.data(), &found->second, 8);
        return 8;
    };
}

TEST(ArenaHeapLayout, NeedsAnAnonymousReadWriteMappingWhoseHeaderPointsBehindItself) {
    constexpr std::uint64_t start = 0x7f0004000000;  // a multiple of 64 MiB
    Mapping m;
    m.start = start;
    m.end = start + 0x21000;
    m.read = true;
    m.write = true;

    std::map<std::uint64_t, std::uint64_t> words = {{start, start + 48},
                                                    {start + 48 + 96, start + 0x1fc0}};
    auto layout = arenaHeapLayout(m, wordReader(words));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->first, start + 0x8d0);
    EXPECT_EQ(layout->bound, m.end);
    EXPECT_EQ(layout->top, start + 0x1fc0);

    // The shorter header of older versions.
    words = {{start, start + 32}, {start + 32 + 96, start + 0x1fc0}};
    layout = arenaHeapLayout(m, wordReader(words));
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->first, start + 0x8c0);

    // A top outside this heap (the arena grew into another) is not used.
    words = {{start, start + 48}, {start + 48 + 96, start + 0x8000000}};
    layout = arenaHeapLayout(m, wordReader(words));
    ASSERT_TRUE(layout);
    EXPECT_FALSE(layout->top);

    const auto refused = [&](Mapping candidate, std::map<std::uint64_t, std::uint64_t> at) {
        return !arenaHeapLayout(candidate, wordReader(at));
    };
    EXPECT_TRUE(refused(m, {{start, 0x5000}, {0x5000 + 96, start + 0x1fc0}}));
    EXPECT_TRUE(refused(m, {{start, start + 4096}, {start + 4096 + 96, start + 0x1fc0}}));
    EXPECT_TRUE(refused(m, {{start, start + 40}, {start + 40 + 96, start + 0x1fc0}}));
    EXPECT_TRUE(refused(m, {}));
    Mapping offBoundary = m;
    offBoundary.start += 0x1000;
    EXPECT_TRUE(refused(offBoundary, {{offBoundary.start, offBoundary.start + 48},
                                      {offBoundary.start + 48 + 96, offBoundary.start + 0x1fc0}}));
    Mapping file = m;
    file.inode = 7;
    file.path = "/tmp/x";
    file.backing = Backing::File;
    EXPECT_TRUE(refused(file, words));
    Mapping readOnly = m;
    readOnly.write = false;
    EXPECT_TRUE(refused(readOnly, words));
}

// A block starts behind its chunk's header; in use it may also fill the next chunk's first word.
TEST(BlockOf, IsTheProgramsViewOfTheChunk) {
    const struct {
        Chunk chunk;
        std::uint64_t address;
        std::uint64_t size;
    } cases[] = {
        {{0x1000, 0x20, false}, 0x1010, 0x18},
        {{0x1000, 0x20, true}, 0x1010, 0x10},
        {{0x1290, 0x4e30, false}, 0x12a0, 0x4e28},
        {{0x1290, 0xcb0, true}, 0x12a0, 0xca0},
    };
    for (const auto& c : cases) {
        const Block block = blockOf(c.chunk);
        EXPECT_EQ(block.address, c.address) << std::hex << c.chunk.address;
        EXPECT_EQ(block.size, c.size) << std::hex << c.chunk.size << " " << c.chunk.free;
    }
}

}  // namespace
}  // namespace tarnel::linux_platform
