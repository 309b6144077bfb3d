// The map's rows made from mapping records: the regions that tile user space with their state,
// protection and type, the walk in pieces, and the modules.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "inspector/core/MapRows.h"
#include "inspector/core/RegionTable.h"
#include "tests/support/PlatformRecords.h"

namespace tarnel {
namespace {

using test::mapping;

// The address of the closing row that ends each full walk here; the last free region stops at it.
constexpr std::uint64_t kTop = 0x7ffffffff000;
// Paths with spaces, parentheses and a " (deleted)" suffix: the module name keeps everything after
// the last slash.
const char* const kTool = "/opt/my tools/tool (x)";
const char* const kLibz = "/lib/libz.so.1 (deleted)";

// An executable whose mappings cover every permission, the main heap, a data file mapped three
// ways, anonymous memory of each kind, a library whose offset-0 mapping is not its first, the
// stack and the vdso.
std::vector<Mapping> sample() {
    // The library's offset-0 mapping comes second, the gap at 0x7f0000002000 stays free, and the
    // locale file is a plain File mapping that lies in no module.
    return {
        mapping(0x400000, 0x401000, "r--p", Backing::ElfFile, kTool, 100),
        mapping(0x401000, 0x403000, "r-xp", Backing::ElfFile, kTool, 100, 0x1000),
        mapping(0x403000, 0x404000, "rw-p", Backing::ElfFile, kTool, 100, 0x3000),
        mapping(0x404000, 0x405000, "rwxp", Backing::ElfFile, kTool, 100, 0x4000),
        mapping(0x405000, 0x406000, "---p", Backing::ElfFile, kTool, 100, 0x5000),
        mapping(0x600000, 0x700000, "rw-p", Backing::Heap, "[heap]"),
        mapping(0x10000000, 0x10001000, "rw-s", Backing::File, "/data/file", 200),
        mapping(0x10001000, 0x10002000, "rw-p", Backing::File, "/data/file", 200, 0x1000),
        mapping(0x10002000, 0x10003000, "rwxp", Backing::File, "/data/file", 200, 0x2000),
        mapping(0x20000000, 0x20001000, "rw-s", Backing::SharedAnonymous, "/dev/zero (deleted)"),
        mapping(0x20001000, 0x20002000, "rwxp"),
        mapping(0x20002000, 0x20003000, "--xp"),
        mapping(0x20003000, 0x20004000, "-w-p"),
        mapping(0x20004000, 0x20005000, "---p"),
        mapping(0x7f0000000000, 0x7f0000001000, "r-xp", Backing::ElfFile, kLibz, 300, 0x10000),
        mapping(0x7f0000001000, 0x7f0000002000, "r--p", Backing::ElfFile, kLibz, 300),
        mapping(0x7f0000003000, 0x7f0000004000, "r--p", Backing::File, "/usr/share/locale", 400),
        mapping(0x7ffc00000000, 0x7ffc00021000, "rw-p", Backing::Stack, "[stack]"),
        mapping(0x7ffc00100000, 0x7ffc00102000, "r-xp", Backing::Vdso, "[vdso]"),
    };
}

// Calls continueRegionWalk until it reports the end, with each call adding rows to the same
// vector. The 1000-call cap keeps a walk that never ends from hanging the test.
std::vector<MapRegion> walkAll(RegionWalk& walk, std::size_t most,
                               const std::vector<Module>& modules) {
    std::vector<MapRegion> rows;
    for (int pieces = 0; pieces < 1000; ++pieces) {
        const std::size_t before = rows.size();
        const bool ended = continueRegionWalk(walk, most, modules, {}, rows);
        // Each piece is checked against the limit, not just the total.
        EXPECT_LE(rows.size() - before, most);
        if (ended) {
            break;
        }
    }
    return rows;
}

// Address, size, state, protection and type of every row.
std::vector<std::vector<std::string>> texts(const std::vector<MapRegion>& rows,
                                            const std::vector<Module>& modules) {
    std::vector<std::vector<std::string>> out;
    for (const MapRegion& row : rows) {
        const MapRow cells = mapRow(row, modules);
        out.push_back({cells[kMapAddress], cells[kMapSize], cells[kMapState], cells[kMapProtect],
                       cells[kMapType]});
    }
    return out;
}

TEST(RegionTable, RegionsTileUserSpaceWithTheirStateProtectionAndTypeInAnyPieces) {
    // Free regions fill each gap, from 0 to the first mapping and between mappings. For example,
    // 0x00406000 + 0x001FA000 = 0x00600000, where the heap starts, and the last one,
    // 0x7FFC00102000 + 0x3FFEFD000, ends at kTop. The ---p ElfFile page is Reserve yet still typed
    // tool (x), and the vdso, in no module, is Image.
    const std::vector<std::vector<std::string>> expected = {
        {"0x00000000", "0x00400000", "Free", "", ""},
        {"0x00400000", "0x00001000", "Commit", "Read Only", "tool (x)"},
        {"0x00401000", "0x00002000", "Commit", "Execute & Read", "tool (x)"},
        {"0x00403000", "0x00001000", "Commit", "Write Copy", "tool (x)"},
        {"0x00404000", "0x00001000", "Commit", "Execute & Write Copy", "tool (x)"},
        {"0x00405000", "0x00001000", "Reserve", "", "tool (x)"},
        {"0x00406000", "0x001FA000", "Free", "", ""},
        {"0x00600000", "0x00100000", "Commit", "Read & Write", "Private"},
        {"0x00700000", "0x0F900000", "Free", "", ""},
        {"0x10000000", "0x00001000", "Commit", "Read & Write", "Map"},
        {"0x10001000", "0x00001000", "Commit", "Write Copy", "Map"},
        {"0x10002000", "0x00001000", "Commit", "Execute & Write Copy", "Map"},
        {"0x10003000", "0x0FFFD000", "Free", "", ""},
        {"0x20000000", "0x00001000", "Commit", "Read & Write", "Map"},
        {"0x20001000", "0x00001000", "Commit", "Execute & Read & Write", "Private"},
        {"0x20002000", "0x00001000", "Commit", "Execute", "Private"},
        {"0x20003000", "0x00001000", "Commit", "Read & Write", "Private"},
        {"0x20004000", "0x00001000", "Reserve", "", "Private"},
        {"0x20005000", "0x7EFFDFFFB000", "Free", "", ""},
        {"0x7F0000000000", "0x00001000", "Commit", "Execute & Read", "libz.so.1 (deleted)"},
        {"0x7F0000001000", "0x00001000", "Commit", "Read Only", "libz.so.1 (deleted)"},
        {"0x7F0000002000", "0x00001000", "Free", "", ""},
        {"0x7F0000003000", "0x00001000", "Commit", "Read Only", "Map"},
        {"0x7F0000004000", "0xFBFFFFC000", "Free", "", ""},
        {"0x7FFC00000000", "0x00021000", "Commit", "Read & Write", "Private"},
        {"0x7FFC00021000", "0x000DF000", "Free", "", ""},
        {"0x7FFC00100000", "0x00002000", "Commit", "Execute & Read", "Image"},
        {"0x7FFC00102000", "0x3FFEFD000", "Free", "", ""},
        {"0x7FFFFFFFF000", "", "", "Not Permit", ""},
    };
    const std::vector<Mapping> mappings = sample();
    // listModules gets the executable's path, kTool; the modules then name the Type cells.
    const std::vector<Module> modules = listModules(mappings, kTool);
    // One row per call, seven per call and no limit must all give the same rows.
    for (const std::size_t most : {std::size_t{1}, std::size_t{7}, SIZE_MAX}) {
        RegionWalk walk;
        walk.mappings = mappings;
        // restart takes the top address where the closing row is placed, and the walk runs over
        // walk.mappings, set just before.
        walk.restart(kTop);
        const std::vector<MapRegion> rows = walkAll(walk, most, modules);
        EXPECT_EQ(texts(rows, modules), expected) << most;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // Numbers count from 1 and run on across pieces.
            EXPECT_EQ(rows[i].number, i + 1);
        }
        EXPECT_TRUE(walk.ended);
    }
}

TEST(RegionTable, MappingsThatCouldNotBeReadWalkToTheClosingRowAtZero) {
    RegionWalk walk;
    // With no mappings and a top of 0, the walk yields only the closing row at 0, numbered 1.
    walk.restart(0);
    const std::vector<MapRegion> rows = walkAll(walk, SIZE_MAX, {});
    EXPECT_EQ(rows, std::vector<MapRegion>{closingMapRegion(1, 0)});

    // A mapping that reaches the top leaves no free region before the closing row.
    walk.mappings = {mapping(0x1000, kTop, "rw-p")};
    // Pieces of two still give all three rows.
    walk.restart(kTop);
    EXPECT_EQ(texts(walkAll(walk, 2, {}), {}),
              (std::vector<std::vector<std::string>>{
                  {"0x00000000", "0x00001000", "Free", "", ""},
                  {"0x00001000", "0x7FFFFFFFE000", "Commit", "Read & Write", "Private"},
                  {"0x7FFFFFFFF000", "", "", "Not Permit", ""}}));
}

TEST(RegionTable, ModulesGroupEachElfFileWithTheExecutableFirst) {
    const std::vector<Mapping> mappings = sample();
    // With kLibz as the executable its module comes first, though the tool lies lower. Only the
    // two ElfFile paths form modules here; the data file, heap, stack and vdso do not.
    const std::vector<Module> modules = listModules(mappings, kLibz);
    ASSERT_EQ(modules.size(), 2U);
    EXPECT_EQ(modules[0].path, kLibz);
    EXPECT_EQ(modules[0].name, "libz.so.1 (deleted)");
    EXPECT_EQ(modules[0].base, 0x7f0000000000U);
    // The base is the lowest start, 0x7f0000000000, though that mapping's offset is 0x10000. The
    // size runs to the highest end, 0x7f0000002000.
    EXPECT_EQ(modules[0].size, 0x2000U);
    EXPECT_EQ(modules[1].path, kTool);
    EXPECT_EQ(modules[1].name, "tool (x)");
    EXPECT_EQ(modules[1].base, 0x400000U);
    // 0x400000 to 0x406000, the ---p page included.
    EXPECT_EQ(modules[1].size, 0x6000U);

    // Without a known executable they stand by base.
    const std::vector<Module> byBase = listModules(mappings, "");
    ASSERT_EQ(byBase.size(), 2U);
    EXPECT_EQ(byBase[0].base, 0x400000U);
    EXPECT_EQ(byBase[1].base, 0x7f0000000000U);
}

}  // namespace
}  // namespace tarnel
