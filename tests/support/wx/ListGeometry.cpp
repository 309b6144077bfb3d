/*
 * Measures, in pixels, how far GTK content of a wxDataViewCtrl exceeds the room it is given: a
 * positive result overflows, zero or below fits. headingOverflow compares the rightmost visible
 * label or image in a column's header button with the button's inner right edge, and cellOverflow
 * compares a text's laid-out width plus the renderer's padding with one cell's area.
 */
#include "tests/support/wx/ListGeometry.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace tarnel::test {
namespace {

// The rightmost edge of the visible labels and images under a widget.
int contentRight(GtkWidget* widget) {
    // A hidden widget and everything under it count as 0, the neutral value for the max below.
    if (!gtk_widget_get_visible(widget)) {
        return 0;
    }
    // Labels and images are the measured leaves: allocation x 10, width 40 gives a right edge of
    // 50.
    if (GTK_IS_LABEL(widget) || GTK_IS_IMAGE(widget)) {
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        return a.x + a.width;
    }
    int right = 0;
    // Other widgets give the largest right edge among their children, and a widget that holds none
    // gives 0.
    if (GTK_IS_CONTAINER(widget)) {
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child != nullptr; child = child->next) {
            right = std::max(right, contentRight(GTK_WIDGET(child->data)));
        }
        // Only the list itself is freed here; the children it points to belong to their container.
        g_list_free(children);
    }
    return right;
}

}  // namespace

int headingOverflow(wxDataViewCtrl& list, unsigned column) {
    auto* native = GTK_TREE_VIEW_COLUMN(list.GetColumn(column)->GetGtkHandle());
    GtkWidget* button = gtk_tree_view_column_get_button(native);
    GtkAllocation a;
    gtk_widget_get_allocation(button, &a);
    GtkStyleContext* style = gtk_widget_get_style_context(button);
    GtkBorder padding;
    GtkBorder border;
    gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
    gtk_style_context_get_border(style, gtk_style_context_get_state(style), &border);
    // Inner right edge: a button at x 100, width 80, with right padding 6 and border 1, ends at
    // 173, so a label ending at 180 gives 7.
    return contentRight(button) - (a.x + a.width - padding.right - border.right);
}

int cellOverflow(wxDataViewCtrl& list, unsigned column, long row, const wxString& text) {
    auto* view = GTK_TREE_VIEW(list.GtkGetTreeView());
    wxDataViewColumn* shown = list.GetColumn(column);
    // The path of the top-level row at this index.
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
    GdkRectangle area;
    gtk_tree_view_get_cell_area(view, path, GTK_TREE_VIEW_COLUMN(shown->GetGtkHandle()), &area);
    gtk_tree_path_free(path);
    gint xpad = 0;
    // The renderer's xpad pads both sides of its content, hence it is counted twice below.
    g_object_get(shown->GetRenderer()->GetGtkHandle(), "xpad", &xpad, nullptr);
    PangoLayout* layout = gtk_widget_create_pango_layout(GTK_WIDGET(view), text.utf8_str());
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    // A text 90 wide with xpad 2 in an area 90 wide gives 4.
    return width + 2 * xpad - area.width;
}

}  // namespace tarnel::test
