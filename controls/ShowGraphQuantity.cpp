/*
 * Clears the graph, gives it the new scale and series when the quantity has a ceiling group, and
 * then redraws it in every case from the history's newest slot.
 */
#include "controls/ShowGraphQuantity.h"

#include "controls/GraphSelection.h"

namespace tarnel {

ShortText showGraphQuantity(CMonGraph& graph, SampleHistory& history, GraphQuantity q,
                            bool kernel) {
    graph.Clear();
    const auto selection = selectGraphQuantity(history, q, kernel);
    if (selection) {
        graph.SetMax(selection->top);
        // The graph reads the history's series in place as signed 64-bit values; sub is null when
        // no second line is drawn.
        graph.SetSeries(SampleHistory::kCapacity, RingValueType::Signed64,
                        history.mainSeries().data(),
                        selection->drawSub ? history.subSeries().data() : nullptr);
    }
    graph.Redraw(selectionNewest(history), history.wrapped());
    return selection ? selection->scaleText : ShortText{};
}

}  // namespace tarnel
