#include "controls/ShowGraphQuantity.h"

#include "controls/GraphSelection.h"

namespace tarnel {

ShortText showGraphQuantity(CMonGraph& graph, SampleHistory& history, GraphQuantity q,
                            bool kernel) {
    graph.Clear();
    const auto selection = selectGraphQuantity(history, q, kernel);
    if (selection) {
        graph.m_nValueType = RingValueType::Signed64;
        graph.SetMax(selection->top);
        graph.m_pMain = history.mainSeries().data();
        graph.m_pSub = selection->drawSub ? history.subSeries().data() : nullptr;
    }
    graph.Redraw(selectionNewest(history), history.wrapped());
    return selection ? selection->scaleText : ShortText{};
}

}  // namespace tarnel
