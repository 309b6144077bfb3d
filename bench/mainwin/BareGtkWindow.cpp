// The peer of the program's window in the benchmarks: a plain GTK 3 window holding a number of
// text entries. Alone it is shown and left idle until it is killed. Given a process id too, it
// watches that process as a plain toolkit program would: every 100 ms it shows the watch's
// changing figures in its first 14 entries and adds one point to a graph drawn whole.
#include <gtk/gtk.h>

#include <array>
#include <cstdlib>
#include <optional>

#include "bench/mainwin/BareWatch.h"

namespace {

using tarnel::bench::BareWatch;

class Watcher {
  public:
    Watcher(int pid, std::array<GtkWidget*, 14> entries, GtkWidget* graph)
        : watch_(pid), entries_(entries), graph_(graph) {
        g_signal_connect(graph_, "draw", G_CALLBACK(&Watcher::draw), this);
        g_timeout_add(100, &Watcher::tick, this);
    }
    // The toolkit holds this object's address.
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

  private:
    static gboolean tick(gpointer self) {
        static_cast<Watcher*>(self)->sample();
        return G_SOURCE_CONTINUE;
    }

    void sample() {
        if (!watch_.sample()) {
            return;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            gtk_entry_set_text(GTK_ENTRY(entries_[i]), watch_.texts()[i].c_str());
        }
        gtk_widget_queue_draw(graph_);
    }

    static gboolean draw(GtkWidget*, cairo_t* cr, gpointer self) {
        const auto& points = static_cast<Watcher*>(self)->watch_.points();
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_set_line_width(cr, 1);
        double x = 0;
        for (const int p : points) {
            cairo_line_to(cr, x,
                          BareWatch::kGraphHeight - 1 - p * (BareWatch::kGraphHeight - 1) / 100.0);
            x += 1;
        }
        cairo_stroke(cr);
        return FALSE;
    }

    BareWatch watch_;
    std::array<GtkWidget*, 14> entries_;
    GtkWidget* graph_;
};

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const int controls = argc > 1 ? std::atoi(argv[1]) : 0;
    const int watched = argc > 2 ? std::atoi(argv[2]) : 0;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    GtkWidget* place = gtk_fixed_new();
    std::array<GtkWidget*, 14> figures{};
    std::optional<Watcher> watcher;
    for (int i = 0; i < controls; ++i) {
        GtkWidget* entry = gtk_entry_new();
        // Wide enough for a byte count when it shows figures.
        gtk_entry_set_width_chars(GTK_ENTRY(entry), watched > 0 ? 13 : 6);
        gtk_entry_set_text(GTK_ENTRY(entry), "0");
        gtk_fixed_put(GTK_FIXED(place), entry, (i % 8) * (watched > 0 ? 130 : 80), (i / 8) * 30);
        if (i < static_cast<int>(figures.size())) {
            figures[static_cast<std::size_t>(i)] = entry;
        }
    }
    if (watched > 0 && controls >= static_cast<int>(figures.size())) {
        GtkWidget* graph = gtk_drawing_area_new();
        gtk_widget_set_size_request(graph, BareWatch::kGraphWidth, BareWatch::kGraphHeight);
        gtk_fixed_put(GTK_FIXED(place), graph, 0, (controls + 7) / 8 * 30 + 10);
        watcher.emplace(watched, figures, graph);
    }
    gtk_container_add(GTK_CONTAINER(window), place);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
