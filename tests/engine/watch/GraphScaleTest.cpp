/*
 * Checks the graph scale helpers: niceCeiling picks the rounded top of a graph, scaleText labels
 * one of five divisions under that top in the style of each quantity and writer, and
 * ceilingGroupOf tells which quantities share one ceiling.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/watch/GraphScale.h"

namespace tarnel {
namespace {

// -1 is not a named GraphQuantity, and the tests expect it, like 14, to give no text and no group.
constexpr auto kNone = static_cast<GraphQuantity>(-1);

// Take the smallest power of ten not below x: the result is its quarter if x is below that, else
// its half if x is below that, else the power itself. So 24 gives 25 but 25 gives 50, 30 gives 50,
// and 100 stays 100.
TEST(NiceCeiling, RoundsUpToAQuarterHalfOrWholePowerOfTen) {
    const struct {
        double x, result;
    } cases[] = {
        {7, 10},
        {24, 25},
        {25, 50},
        {30, 50},
        {50, 100},
        {100, 100},
        {101, 250},
        {1000, 1000},
        {0.9, 1},
        {0.2, 0.25},
        {3000000, 5000000},
        {52428800, 100000000},
        {100000000, 100000000},
        {100000001, 250000000},
        {0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(niceCeiling(c.x), c.result) << c.x;
    }
    // Negative input gives NaN rather than a ceiling.
    EXPECT_TRUE(std::isnan(niceCeiling(-5)));
}

// The number is the ceiling over five, truncated, so 2.5 gives 0. Percent quantities end in %, the
// machine memory and page file in MB without commas, and pages out is grouped with commas only for
// the Selection writer.
TEST(ScaleText, OneFifthOfTheCeilingInTheGroupsFormat) {
    const struct {
        GraphQuantity q;
        double ceiling;
        ScaleTextWriter writer;
        const char* text;
    } cases[] = {
        {GraphQuantity::Cpu, 100, ScaleTextWriter::Append, "20% / div"},
        {GraphQuantity::PerfCpu, 100, ScaleTextWriter::Selection, "20% / div"},
        {GraphQuantity::PerfDiskActive, 100, ScaleTextWriter::Append, "20% / div"},
        {GraphQuantity::Memory, 50000000, ScaleTextWriter::Append, "10,000,000 / div"},
        {GraphQuantity::Memory, 1000, ScaleTextWriter::Selection, "200 / div"},
        {GraphQuantity::PageFile, 250, ScaleTextWriter::Append, "50 / div"},
        {GraphQuantity::IoOther, 2.5, ScaleTextWriter::Append, "0 / div"},
        {GraphQuantity::PerfDiskWrite, 2.5e9, ScaleTextWriter::Append, "500,000,000 / div"},
        {GraphQuantity::PerfPhysMem, 5000, ScaleTextWriter::Append, "1000MB / div"},
        {GraphQuantity::PerfPageFile, 25000, ScaleTextWriter::Selection, "5000MB / div"},
        {GraphQuantity::PerfPagesIn, 250, ScaleTextWriter::Append, "50 / div"},
        {GraphQuantity::PerfPagesOut, 25000, ScaleTextWriter::Append, "5000 / div"},
        {GraphQuantity::PerfPagesOut, 25000, ScaleTextWriter::Selection, "5,000 / div"},
        {kNone, 1000, ScaleTextWriter::Append, ""},
        {static_cast<GraphQuantity>(14), 1000, ScaleTextWriter::Selection, ""},
    };
    // Unknown quantities produce an empty text rather than a number.
    for (const auto& c : cases) {
        EXPECT_EQ(scaleText(c.q, c.ceiling, c.writer).view(), c.text)
            << static_cast<int>(c.q) << " at " << c.ceiling;
    }
}

// PerfDiskActive, a percentage, shares the processor ceiling rather than the disk one.
TEST(CeilingGroup, QuantitiesShareTheirGroupsCeiling) {
    const struct {
        GraphQuantity q;
        std::optional<CeilingGroup> group;
    } cases[] = {
        {GraphQuantity::Cpu, CeilingGroup::Processor},
        {GraphQuantity::Memory, CeilingGroup::Memory},
        {GraphQuantity::PageFile, CeilingGroup::ProcessPageFile},
        {GraphQuantity::IoRead, CeilingGroup::InputOutput},
        {GraphQuantity::IoWrite, CeilingGroup::InputOutput},
        {GraphQuantity::IoOther, CeilingGroup::InputOutput},
        {GraphQuantity::PerfCpu, CeilingGroup::Processor},
        {GraphQuantity::PerfDiskRead, CeilingGroup::Disk},
        {GraphQuantity::PerfDiskWrite, CeilingGroup::Disk},
        {GraphQuantity::PerfDiskActive, CeilingGroup::Processor},
        {GraphQuantity::PerfPhysMem, CeilingGroup::PhysicalMemory},
        {GraphQuantity::PerfPageFile, CeilingGroup::MachinePageFile},
        {GraphQuantity::PerfPagesIn, CeilingGroup::Pages},
        {GraphQuantity::PerfPagesOut, CeilingGroup::Pages},
        {kNone, std::nullopt},
        {static_cast<GraphQuantity>(14), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ceilingGroupOf(c.q), c.group) << static_cast<int>(c.q);
    }
}

}  // namespace
}  // namespace tarnel
