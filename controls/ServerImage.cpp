#include "controls/ServerImage.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/dc.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace tarnel {
namespace {

cairo_t* cairoOf(wxDC& dc) {
    wxGraphicsContext* context = dc.GetGraphicsContext();
    return context == nullptr ? nullptr : static_cast<cairo_t*>(context->GetNativeContext());
}

}  // namespace

void ServerImage::Release::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

bool ServerImage::Create(wxWindow& window, int width, int height) {
    surface_.reset();
    GdkWindow* shown = window.GTKGetDrawingWindow();
    if (shown == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    std::unique_ptr<cairo_surface_t, Release> surface(
        gdk_window_create_similar_surface(shown, CAIRO_CONTENT_COLOR, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    surface_ = std::move(surface);
    height_ = height;
    return true;
}

void ServerImage::CopyColumns(wxDC& source, int x0, int x1) {
    cairo_t* from = cairoOf(source);
    if (!surface_ || from == nullptr || x1 <= x0) {
        return;
    }
    cairo_t* to = cairo_create(surface_.get());
    cairo_set_operator(to, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(to, cairo_get_target(from), 0, 0);
    cairo_rectangle(to, x0, 0, x1 - x0, height_);
    cairo_fill(to);
    cairo_destroy(to);
}

void ServerImage::ShowPart(wxDC& target, int sourceX, int width, int height) {
    cairo_t* to = cairoOf(target);
    if (!surface_ || to == nullptr) {
        return;
    }
    cairo_save(to);
    cairo_set_operator(to, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(to, surface_.get(), -sourceX, 0);
    cairo_rectangle(to, 0, 0, width, height);
    cairo_fill(to);
    cairo_restore(to);
}

}  // namespace tarnel
