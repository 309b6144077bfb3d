/*
 * Switches the graph to a new quantity. The history's main series, and its sub series when the
 * quantity has a second line, are rebuilt by replaying every record through a scratch history. The
 * top of scale is 100 for the Processor group; for any other group it is the history's ceiling
 * after being raised by niceCeiling of the largest value in the series that sets the scale.
 * selectionNewest then names the ring index a full redraw ends with.
 */
#include "controls/GraphSelection.h"

#include <algorithm>
#include <memory>

#include "engine/watch/GraphScale.h"

namespace tarnel {
namespace {

// Whether a quantity has a second line: never, only while the kernel box is checked, or always.
enum class SecondLine { Never, WithKernel, Always };

SecondLine secondLineOf(GraphQuantity q) {
    switch (q) {
        case GraphQuantity::Cpu:
        case GraphQuantity::PerfCpu:
            return SecondLine::WithKernel;
        case GraphQuantity::Memory:
        case GraphQuantity::PageFile:
            return SecondLine::Always;
        default:
            return SecondLine::Never;
    }
}

// The history computes a record's series values only inside its append, so the records are
// replayed in slot order through a scratch history, whose slot i then holds record i's values.
void rebuildSeries(SampleHistory& history, GraphQuantity q, bool withSub) {
    const auto scratch = std::make_unique<SampleHistory>();
    for (const SampleRecord& record : history.records()) {
        scratch->append(record, q);
    }
    // Only the series are copied back; the history's records and its position stay as they were.
    std::ranges::copy(scratch->mainSeries(), history.mainSeries().begin());
    if (withSub) {
        std::ranges::copy(scratch->subSeries(), history.subSeries().begin());
    }
}

}  // namespace

std::optional<GraphSelection> selectGraphQuantity(SampleHistory& history, GraphQuantity q,
                                                  bool kernel) {
    const auto group = ceilingGroupOf(q);
    // A quantity with no ceiling group returns before the rebuild, so the history's series are
    // left untouched.
    if (!group) {
        return std::nullopt;
    }
    const SecondLine second = secondLineOf(q);
    rebuildSeries(history, q, second != SecondLine::Never);

    GraphSelection selection;
    if (*group == CeilingGroup::Processor) {
        selection.top = 100;
    } else {
        // For the Always quantities (Memory, PageFile) the scale follows the sub series; for any
        // other quantity it follows the main series.
        const auto ring = second == SecondLine::Always ? history.subSeries() : history.mainSeries();
        const auto largest = static_cast<double>(std::ranges::max(ring));
        history.ceilings().raise(*group, niceCeiling(largest));
        // The top is read back from the ceilings after the raise rather than taken straight from
        // niceCeiling.
        selection.top = history.ceilings()[*group];
    }
    selection.drawSub =
        second == SecondLine::Always || (second == SecondLine::WithKernel && kernel);
    selection.scaleText = scaleText(q, selection.top, ScaleTextWriter::Selection);
    return selection;
}

std::int32_t selectionNewest(const SampleHistory& history) {
    // Position 5 gives 4. Position 0 gives the ring's last slot after a wrap, and 0 otherwise.
    if (history.position() > 0) {
        return history.position() - 1;
    }
    return history.wrapped() ? SampleHistory::kCapacity - 1 : 0;
}

}  // namespace tarnel
