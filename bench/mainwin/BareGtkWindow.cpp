// The peer of the idle window's memory: a plain GTK 3 window holding as many text entries as the
// main dialog has controls, shown and left idle until it is killed.
#include <gtk/gtk.h>

#include <cstdlib>

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    const int controls = argc > 1 ? std::atoi(argv[1]) : 0;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    GtkWidget* place = gtk_fixed_new();
    for (int i = 0; i < controls; ++i) {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 6);
        gtk_entry_set_text(GTK_ENTRY(entry), "0");
        gtk_fixed_put(GTK_FIXED(place), entry, (i % 8) * 80, (i / 8) * 30);
    }
    gtk_container_add(GTK_CONTAINER(window), place);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
