// A new choice of graph quantity (or of the "Kernel" check box): the history's series rebuilt
// for it from the records, its scale top and label, and which series the graph draws.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/watch/GraphScale.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {

struct GraphSelection {
    double top = 0;        // the graph's new top of scale
    bool drawSub = false;  // the second line (kernel share or peak) is drawn
    ShortText scaleText;   // for the scale label
};

// Rebuilds the series of q from every slot of the history and raises q's ceiling group from them
// (the percentages keep their top of 100). None for a quantity outside the box: nothing changed.
std::optional<GraphSelection> selectGraphQuantity(SampleHistory& history, GraphQuantity q,
                                                  bool kernel);

// The ring index a full redraw of the history ends with.
std::int32_t selectionNewest(const SampleHistory& history);

}  // namespace tarnel
