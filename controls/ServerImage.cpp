/*
 * Keeps the graph picture as a cairo surface that GDK makes to match the window. CopyColumns fills
 * column ranges of the surface from the cairo target of a device context. ShowPart and ShowOn
 * paint part of the surface, starting at a chosen column, onto a device context or straight onto
 * the window, and both go through paint. Create must succeed first: until it does, the other
 * methods do nothing or return false. surface_ owns the surface and destroys it through Release.
 */
#include "controls/ServerImage.h"

#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/gdicmn.h>
#include <wx/graphics.h>
#include <wx/window.h>

namespace tarnel {
namespace {

// Null when the device context has no graphics context; callers then skip the drawing.
cairo_t* cairoOf(wxDC& dc) {
    wxGraphicsContext* context = dc.GetGraphicsContext();
    return context == nullptr ? nullptr : static_cast<cairo_t*>(context->GetNativeContext());
}

}  // namespace

void ServerImage::Release::operator()(cairo_surface_t* surface) const {
    cairo_surface_destroy(surface);
}

bool ServerImage::Create(wxWindow& window, int width, int height) {
    // The old surface is dropped first, so any failed Create leaves IsOk false.
    surface_.reset();
    GdkWindow* shown = window.GTKGetDrawingWindow();
    if (shown == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    std::unique_ptr<cairo_surface_t, Release> surface(
        gdk_window_create_similar_surface(shown, CAIRO_CONTENT_COLOR, width, height));
    // Failure shows up in the surface's status; the unique_ptr still destroys the surface when
    // this returns.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return false;
    }
    surface_ = std::move(surface);
    // height_ sets the height of every later column copy.
    height_ = height;
    return true;
}

void ServerImage::CopyColumns(wxDC& source, int x0, int x1) {
    cairo_t* from = cairoOf(source);
    if (!surface_ || from == nullptr || x1 <= x0) {
        return;
    }
    cairo_t* to = cairo_create(surface_.get());
    // SOURCE replaces the destination pixels instead of blending with them.
    cairo_set_operator(to, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(to, cairo_get_target(from), 0, 0);
    // With x0 40 and x1 60, 20 columns are copied to the same x, at full height.
    cairo_rectangle(to, x0, 0, x1 - x0, height_);
    cairo_fill(to);
    cairo_destroy(to);
}

void ServerImage::ShowPart(wxDC& target, int sourceX, int width, int height) {
    if (cairo_t* to = cairoOf(target)) {
        paint(to, sourceX, width, height);
    }
}

bool ServerImage::ShowOn(wxWindow& window, int sourceX, int width, int height, const wxRect& mark,
                         const wxColour& colour) {
    GdkWindow* shown = window.GTKGetDrawingWindow();
    if (!surface_ || shown == nullptr) {
        return false;
    }
    // What a client device context of the toolkit draws through, without its fonts and state.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    cairo_t* to = gdk_cairo_create(shown);
    G_GNUC_END_IGNORE_DEPRECATIONS
    paint(to, sourceX, width, height);
    // wxColour channels run 0..255, while cairo takes 0..1.
    cairo_set_source_rgb(to, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0);
    cairo_rectangle(to, mark.x, mark.y, mark.width, mark.height);
    cairo_fill(to);
    cairo_destroy(to);
    return true;
}

void ServerImage::paint(cairo_t* to, int sourceX, int width, int height) {
    if (!surface_) {
        return;
    }
    // Save and restore keep this operator and source out of the caller's context.
    cairo_save(to);
    cairo_set_operator(to, CAIRO_OPERATOR_SOURCE);
    // The offset -sourceX puts column sourceX at x 0: sourceX 50 with width 200 shows columns
    // 50..249.
    cairo_set_source_surface(to, surface_.get(), -sourceX, 0);
    cairo_rectangle(to, 0, 0, width, height);
    cairo_fill(to);
    cairo_restore(to);
}

}  // namespace tarnel
