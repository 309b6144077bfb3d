/*
 * Batches D-Bus signals without arguments and emits them on the main context of the thread that
 * handles the connection's messages. BusThread finds that context with a message filter: the first
 * time the filter runs under a non-default thread-default context, it stores a reference to that
 * context in a Noted it shares with BusThread. BusSignals remembers the context of the first
 * signal added and hands the whole batch there in one g_main_context_invoke_full. It emits
 * directly instead while the context is unknown or when the batch spans several contexts.
 */
#include "app/tray/BusSignals.h"

#include <atomic>

namespace tarnel {

struct BusThread::Noted {
    // Set at most once, by the filter's compare-exchange, and holding a reference the destructor
    // drops.
    std::atomic<GMainContext*> context{nullptr};

    ~Noted() {
        if (GMainContext* noted = context.load()) {
            g_main_context_unref(noted);
        }
    }
};

BusThread::BusThread(GDBusConnection* connection)
    : connection_(connection), noted_(std::make_shared<Noted>()) {
    filter_ = g_dbus_connection_add_filter(
        connection_,
        [](GDBusConnection*, GDBusMessage* message, gboolean, gpointer data) -> GDBusMessage* {
            // data is a heap copy of the shared_ptr, freed by the destroy notify below, so Noted
            // lives as long as the filter can still run.
            auto& noted = **static_cast<std::shared_ptr<Noted>*>(data);
            if (noted.context.load(std::memory_order_acquire) == nullptr) {
                GMainContext* context = g_main_context_ref_thread_default();
                GMainContext* none = nullptr;
                // The default context would mean the messages run on the main thread after all.
                if (context == g_main_context_default() ||
                    !noted.context.compare_exchange_strong(none, context)) {
                    g_main_context_unref(context);
                }
            }
            return message;
        },
        new std::shared_ptr<Noted>(noted_),
        [](gpointer data) { delete static_cast<std::shared_ptr<Noted>*>(data); });
}

BusThread::~BusThread() {
    g_dbus_connection_remove_filter(connection_, filter_);
}

GMainContext* BusThread::Context() const {
    return noted_->context.load(std::memory_order_acquire);
}

BusSignals::~BusSignals() {
    Send();
}

void BusSignals::Add(GDBusConnection* connection, const BusThread& thread, const char* path,
                     const char* interface, const char* member) {
    GMainContext* context = thread.Context();
    if (signals_.empty()) {
        thread_ = context;
    } else if (context != thread_) {
        onOneThread_ = false;
    }
    signals_.push_back({G_DBUS_CONNECTION(g_object_ref(connection)), path, interface, member});
}

void BusSignals::Send() {
    if (signals_.empty()) {
        return;
    }
    // The batch moves to the heap so it outlives this call. Either way, release runs after the
    // emit, drops each connection reference and frees the batch.
    auto* handed = new std::vector<Signal>(std::move(signals_));
    signals_.clear();
    onOneThread_ = true;
    const auto emit = [](gpointer data) -> gboolean {
        // An error (a connection closed since) is no news: the peers learn of that on their own.
        for (const Signal& signal : *static_cast<std::vector<Signal>*>(data)) {
            g_dbus_connection_emit_signal(signal.connection, nullptr, signal.path, signal.interface,
                                          signal.member, nullptr, nullptr);
        }
        return G_SOURCE_REMOVE;
    };
    const auto release = [](gpointer data) {
        auto* signals = static_cast<std::vector<Signal>*>(data);
        for (const Signal& signal : *signals) {
            g_object_unref(signal.connection);
        }
        delete signals;
    };
    if (thread_ == nullptr || !onOneThread_) {
        emit(handed);
        release(handed);
    } else {
        g_main_context_invoke_full(thread_, G_PRIORITY_DEFAULT, emit, handed, release);
    }
}

}  // namespace tarnel
