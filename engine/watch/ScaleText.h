// The text of the graph's scale label: the value of one of its five divisions.
#pragma once

#include "engine/watch/GraphQuantity.h"
#include "engine/watch/ShortText.h"

namespace tarnel {

// Who writes the label. They differ only for the pages quantities: each append writes "%d / div",
// a new choice of quantity groups the thousands like the byte counts.
enum class ScaleTextWriter { Append, Selection };

// The label for quantity q at the given top of scale; empty for a quantity outside the box.
ShortText scaleText(GraphQuantity q, double ceiling, ScaleTextWriter writer);

}  // namespace tarnel
