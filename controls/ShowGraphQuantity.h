// The work of the graph-quantity handler under the dialog, which reads combo box 1037 and check
// box 1041 and stores q as its quantity first.
#pragma once

#include "controls/CMonGraph.h"
#include "engine/watch/GraphScale.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {

// Rebuilds the history's series for q, gives the graph its scale and series and redraws it whole.
// Returns the text for the scale label (static 1054); empty for a quantity outside the box, whose
// label, series and scale stay as they were.
ShortText showGraphQuantity(CMonGraph& graph, SampleHistory& history, GraphQuantity q, bool kernel);

}  // namespace tarnel
