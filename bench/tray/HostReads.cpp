#include "bench/tray/HostReads.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <ctime>

#include "tests/app/tray/PrivateBus.h"

namespace tarnel::bench {

namespace {

double cpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

double processCpuSeconds() {
    return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuSeconds() {
    return cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
}

ProcessUsage processUsage() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_nvcsw + usage.ru_nivcsw};
}

HostReads::HostReads(const std::string& address, int readsFd) : readsFd_(readsFd) {
    connection_ = test::openBusConnection(address);
}

HostReads::~HostReads() {
    if (connection_ != nullptr) {
        g_object_unref(connection_);
    }
}

bool HostReads::AwaitWatcher() {
    for (int tries = 0; connection_ != nullptr && tries < 1000; ++tries) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", "org.kde.StatusNotifierWatcher"), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply != nullptr) {
            g_variant_get(reply, "(b)", &owned);
            g_variant_unref(reply);
        }
        if (owned != FALSE) {
            return true;
        }
        g_usleep(10000);
    }
    return false;
}

std::size_t HostReads::Registered() {
    if (connection_ == nullptr) {
        return 0;
    }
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
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

bool HostReads::Await(int reads) {
    const double waitStart = threadCpuSeconds();
    for (int left = reads; left > 0;) {
        pollfd ready{readsFd_, POLLIN, 0};
        char bytes[64];
        const ssize_t n = ::poll(&ready, 1, 10000) == 1 ? ::read(readsFd_, bytes, sizeof bytes) : 0;
        if (n <= 0) {
            return false;
        }
        left -= static_cast<int>(n);
    }
    waitSeconds_ += threadCpuSeconds() - waitStart;
    for (int i = 0; i < 100 && g_main_context_pending(nullptr); ++i) {
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

}  // namespace tarnel::bench
