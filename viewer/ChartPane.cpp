#include "viewer/ChartPane.h"

#include <cairo.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <cstdlib>
#include <memory>

namespace tarnel::viewer {

namespace {

// A notch of the wheel narrows or widens the shown time by this much.
constexpr double kWheelZoom = 0.8;
// A press that moves less than this is a click, not a drag.
constexpr int kDragThreshold = 3;

}  // namespace

ChartPane::ChartPane(wxWindow* parent, Actions actions)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(400, 240),
               wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxBORDER_SUNKEN, "Chart"),
      actions_(std::move(actions)) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ChartPane::OnPaint, this);
    Bind(wxEVT_MOUSEWHEEL, &ChartPane::OnWheel, this);
    Bind(wxEVT_LEFT_DOWN, &ChartPane::OnLeftDown, this);
    Bind(wxEVT_MOTION, &ChartPane::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &ChartPane::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ChartPane::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ChartPane::OnKeyDown, this);
    Bind(wxEVT_SET_FOCUS, &ChartPane::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &ChartPane::OnFocus, this);
}

void ChartPane::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(dc));
    auto* cr = context ? static_cast<cairo_t*>(context->GetNativeContext()) : nullptr;
    if (cr == nullptr) {
        return;
    }
    const wxSize size = GetClientSize();
    cairo_save(cr);
    actions_.draw(cr, size.x, size.y);
    cairo_restore(cr);
    if (HasFocus()) {
        // Keys move the chart only while it has the focus: show where that is.
        cairo_save(cr);
        const double dash = 2;
        cairo_set_dash(cr, &dash, 1, 0);
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgb(cr, 0.2, 0.4, 0.9);
        cairo_rectangle(cr, 1.5, 1.5, size.x - 3, size.y - 3);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void ChartPane::OnWheel(wxMouseEvent& event) {
    const auto anchor = actions_.timeAtX(event.GetX());
    if (!anchor || event.GetWheelRotation() == 0) {
        return;
    }
    actions_.zoomAround(*anchor, event.GetWheelRotation() > 0 ? kWheelZoom : 1 / kWheelZoom);
}

void ChartPane::OnLeftDown(wxMouseEvent& event) {
    SetFocus();
    pressedX_ = event.GetX();
    lastDragX_ = event.GetX();
    dragged_ = false;
    if (!HasCapture()) {
        CaptureMouse();
    }
}

void ChartPane::OnMotion(wxMouseEvent& event) {
    if (!pressedX_ || !event.LeftIsDown()) {
        return;
    }
    if (!dragged_ && std::abs(event.GetX() - *pressedX_) < kDragThreshold) {
        return;
    }
    dragged_ = true;
    const auto from = actions_.timeAtX(lastDragX_);
    const auto to = actions_.timeAtX(event.GetX());
    lastDragX_ = event.GetX();
    if (from && to) {
        // What was under the pointer stays under it.
        actions_.panBy(*from - *to);
    }
}

void ChartPane::OnLeftUp(wxMouseEvent& event) {
    if (HasCapture()) {
        ReleaseMouse();
    }
    if (pressedX_ && !dragged_) {
        if (const auto time = actions_.timeAtX(event.GetX())) {
            actions_.pointAt(*time);
        }
    }
    pressedX_.reset();
}

void ChartPane::OnCaptureLost(wxMouseCaptureLostEvent&) {
    pressedX_.reset();
}

void ChartPane::OnKeyDown(wxKeyEvent& event) {
    // The chart wants the arrows, so the toolkit leaves Tab to it as well: it moves on as Tab
    // does everywhere else.
    if (event.GetKeyCode() == WXK_TAB && !event.ControlDown() && !event.AltDown()) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward
                                   : wxNavigationKeyEvent::IsForward);
        return;
    }
    if (!actions_.key(event)) {
        event.Skip();
    }
}

void ChartPane::OnFocus(wxFocusEvent& event) {
    Refresh();
    event.Skip();
}

}  // namespace tarnel::viewer
