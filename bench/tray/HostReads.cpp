/*
 * Gives the tray benchmarks their view of the test host: a bus connection for asking the bus and
 * the watcher, and a descriptor on which each byte counts as one announced read. Every wait runs
 * or blocks the default main context, so the program's items can answer the host meanwhile, and
 * gives up after about ten seconds. The expected order is AwaitWatcher once, then AwaitRegistered,
 * then one Await per update.
 */
#include "bench/tray/HostReads.h"

#include <glib-unix.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "tests/app/tray/PrivateBus.h"

namespace tarnel::bench {

double processCpuSeconds() {
    timespec now{};
    // Summed over every thread; the zeroed timespec makes a failed call read 0. For example, 3 s
    // and 250000000 ns give 3.25.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

HostReads::HostReads(const std::string& address, int readsFd) : readsFd_(readsFd) {
    // The connection may stay null; AwaitWatcher and Registered then report nothing found.
    connection_ = test::openBusConnection(address);
}

HostReads::~HostReads() {
    if (connection_ != nullptr) {
        g_object_unref(connection_);
    }
}

bool HostReads::AwaitWatcher() {
    // At most 1000 tries 10 ms apart, roughly ten seconds plus call time; a null connection
    // returns false at once.
    for (int tries = 0; connection_ != nullptr && tries < 1000; ++tries) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        // A failed call leaves this FALSE, so it counts as not yet owned.
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (owned != FALSE) {
            return true;
        }
        // Sleeps the thread; the main loop is not run while waiting here.
        g_usleep(10000);
    }
    return false;
}

std::size_t HostReads::Registered() {
    if (connection_ == nullptr) {
        return 0;
    }
    // The property arrives wrapped in a variant; its child count is the number of items. A failed
    // call gives 0.
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
        "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
    std::size_t items = 0;
    if (reply != nullptr) {
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        items = g_variant_n_children(value);
        g_variant_unref(value);
        g_variant_unref(reply);
    }
    return items;
}

bool HostReads::AwaitRegistered(std::size_t items) {
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (Registered() < items) {
        if (g_get_monotonic_time() >= end) {
            return false;
        }
        // Blocks until some source is ready, so the deadline is checked only when one fires.
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

bool HostReads::Await(int reads) {
    struct Wait {
        int left;
        bool failed = false;
    } wait{reads};
    // Read no further than asked: the next await's reads stay for it.
    const guint source = g_unix_fd_add(
        readsFd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint fd, GIOCondition, gpointer data) -> gboolean {
            auto& w = *static_cast<Wait*>(data);
            char bytes[64];
            const ssize_t n =
                ::read(fd, bytes, std::min(sizeof bytes, static_cast<std::size_t>(w.left)));
            // End of file or an error marks the wait failed, so a hung-up descriptor cannot keep
            // the loop running.
            if (n <= 0) {
                w.failed = true;
            } else {
                w.left -= static_cast<int>(n);
            }
            return G_SOURCE_CONTINUE;
        },
        &wait);
    const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
    while (wait.left > 0 && !wait.failed && g_get_monotonic_time() < end) {
        g_main_context_iteration(nullptr, TRUE);
    }
    // Removed before `wait` leaves scope, since the source points at it.
    g_source_remove(source);
    // Up to 100 ready events are dispatched without blocking, so work the reads left behind counts
    // with this update and not the next.
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    return wait.left <= 0;
}

}  // namespace tarnel::bench
