// The peer of the program's window in the benchmarks: a plain GTK 3 window holding a number of
// text entries. Alone it is shown and left idle until it is killed. Given a process id too, it
// watches that process as a plain toolkit program would: every 100 ms it reads the process's
// stat, status and io through files it keeps open, shows the watch's changing figures in its
// first 14 entries and adds one point to a graph drawn whole.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>

namespace {

constexpr int kGraphWidth = 600;
constexpr int kGraphHeight = 100;

// The watch's figures, grouped by thousands as the program groups them.
std::string grouped(long long value) {
    char digits[24];
    const int n = std::snprintf(digits, sizeof digits, "%llu",
                                value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                          : static_cast<unsigned long long>(value));
    std::string text = value < 0 ? "-" : "";
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) {
            text += ',';
        }
        text += digits[i];
    }
    return text;
}

long long keyed(const char* text, const char* key) {
    const char* at = std::strstr(text, key);
    return at != nullptr ? std::atoll(at + std::strlen(key)) : 0;
}

class Watcher {
  public:
    Watcher(int pid, std::array<GtkWidget*, 14> entries, GtkWidget* graph)
        : entries_(entries), graph_(graph) {
        const std::string folder = "/proc/" + std::to_string(pid) + "/";
        stat_ = ::open((folder + "stat").c_str(), O_RDONLY | O_CLOEXEC);
        status_ = ::open((folder + "status").c_str(), O_RDONLY | O_CLOEXEC);
        io_ = ::open((folder + "io").c_str(), O_RDONLY | O_CLOEXEC);
        ticksPerSecond_ = static_cast<double>(sysconf(_SC_CLK_TCK));
        processors_ = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
        startUs_ = g_get_monotonic_time();
        g_signal_connect(graph_, "draw", G_CALLBACK(&Watcher::draw), this);
        g_timeout_add(100, &Watcher::tick, this);
    }
    // The toolkit holds this object's address.
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

  private:
    // A file read whole from its start into the buffer; false when it cannot be.
    bool read(int fd) {
        const ssize_t n = ::pread(fd, buffer_.data(), buffer_.size() - 1, 0);
        buffer_[n > 0 ? static_cast<std::size_t>(n) : 0] = '\0';
        return n > 0;
    }

    static gboolean tick(gpointer self) {
        static_cast<Watcher*>(self)->sample();
        return G_SOURCE_CONTINUE;
    }

    void sample() {
        long long user = 0;
        long long kernel = 0;
        if (read(stat_)) {
            // The fields after the name, which may hold spaces and parentheses itself.
            const char* fields = std::strrchr(buffer_.data(), ')');
            if (fields == nullptr ||
                std::sscanf(fields, ") %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld",
                            &user, &kernel) != 2) {
                return;
            }
        }
        long long resident = 0;
        long long peak = 0;
        long long data = 0;
        if (read(status_)) {
            resident = keyed(buffer_.data(), "VmRSS:") * 1024;
            peak = keyed(buffer_.data(), "VmHWM:") * 1024;
            data = (keyed(buffer_.data(), "VmData:") + keyed(buffer_.data(), "VmStk:")) * 1024;
        }
        long long readBytes = 0;
        long long writeBytes = 0;
        if (read(io_)) {
            readBytes = keyed(buffer_.data(), "rchar:");
            writeBytes = keyed(buffer_.data(), "wchar:");
        }
        const gint64 nowUs = g_get_monotonic_time();
        if (first_) {
            baseRead_ = readBytes;
            baseWrite_ = writeBytes;
            first_ = false;
        } else {
            const double seconds = static_cast<double>(nowUs - lastUs_) / 1e6;
            const auto percent = [&](long long ticks) {
                return static_cast<int>(100.0 * static_cast<double>(ticks) / ticksPerSecond_ /
                                        seconds / processors_);
            };
            const int total = percent(user + kernel - lastUser_ - lastKernel_);
            const long long elapsed = (nowUs - startUs_) / 1'000'000;
            char clock[32];
            std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", elapsed / 3600,
                          elapsed / 60 % 60, elapsed % 60);
            const auto secondsOf = [&](long long ticks) {
                char text[32];
                std::snprintf(text, sizeof text, "%0.3f",
                              static_cast<double>(ticks) / ticksPerSecond_);
                return std::string(text);
            };
            const std::array<std::string, 14> texts{clock,
                                                    std::to_string(total),
                                                    std::to_string(percent(kernel - lastKernel_)),
                                                    std::to_string(percent(user - lastUser_)),
                                                    secondsOf(user + kernel),
                                                    secondsOf(kernel),
                                                    secondsOf(user),
                                                    grouped(resident),
                                                    grouped(peak),
                                                    grouped(data),
                                                    grouped(readBytes),
                                                    grouped(writeBytes),
                                                    grouped(readBytes - baseRead_),
                                                    grouped(writeBytes - baseWrite_)};
            for (std::size_t i = 0; i < texts.size(); ++i) {
                gtk_entry_set_text(GTK_ENTRY(entries_[i]), texts[i].c_str());
            }
            points_.push_back(total);
            if (points_.size() > kGraphWidth) {
                points_.pop_front();
            }
            gtk_widget_queue_draw(graph_);
        }
        lastUser_ = user;
        lastKernel_ = kernel;
        lastUs_ = nowUs;
    }

    static gboolean draw(GtkWidget*, cairo_t* cr, gpointer self) {
        const auto& points = static_cast<Watcher*>(self)->points_;
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0, 1, 0);
        cairo_set_line_width(cr, 1);
        double x = 0;
        for (const int p : points) {
            cairo_line_to(cr, x, kGraphHeight - 1 - p * (kGraphHeight - 1) / 100.0);
            x += 1;
        }
        cairo_stroke(cr);
        return FALSE;
    }

    std::array<GtkWidget*, 14> entries_;
    GtkWidget* graph_;
    int stat_ = -1;
    int status_ = -1;
    int io_ = -1;
    std::array<char, 4096> buffer_{};
    double ticksPerSecond_ = 100;
    double processors_ = 1;
    gint64 startUs_ = 0;
    gint64 lastUs_ = 0;
    long long lastUser_ = 0;
    long long lastKernel_ = 0;
    long long baseRead_ = 0;
    long long baseWrite_ = 0;
    bool first_ = true;
    std::deque<int> points_;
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
        gtk_widget_set_size_request(graph, kGraphWidth, kGraphHeight);
        gtk_fixed_put(GTK_FIXED(place), graph, 0, (controls + 7) / 8 * 30 + 10);
        watcher.emplace(watched, figures, graph);
    }
    gtk_container_add(GTK_CONTAINER(window), place);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
