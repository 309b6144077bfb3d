// A StatusNotifierItem's properties as hosts read them. A host reads the picture and the tooltip
// back after every change, so the reads are answered on the bus connection's own thread, without
// a trip through the main loop; the main thread only hands over each new look.
#pragma once

#include <gio/gio.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace tarnel {

inline constexpr const char* kSniItemInterface = "org.kde.StatusNotifierItem";

class SniProperties {
  public:
    // `menuPath` names the item's exported menu; `pixmap` and `tip` as for Show.
    SniProperties(std::string id, std::string menuPath, GVariant* pixmap, std::string_view tip);
    ~SniProperties();
    SniProperties(const SniProperties&) = delete;
    SniProperties& operator=(const SniProperties&) = delete;

    // The picture as the bus carries it ("a(iiay)", referenced here) and the tooltip text.
    void Show(GVariant* pixmap, std::string_view tip);

    // A property's value (a new reference); null for a name the item does not have.
    GVariant* Get(std::string_view name) const;
    // Every property as "a{sv}" (a new reference).
    GVariant* GetAll() const;

  private:
    const std::string id_;
    const std::string menuPath_;
    mutable std::mutex mutex_;  // the bus thread reads while the main thread shows
    GVariant* pixmap_ = nullptr;
    GVariant* toolTip_ = nullptr;
};

// From now on the Get and GetAll calls for the item interface at `path` of `connection` are
// answered from `properties` on the connection's thread; the filter's id for
// g_dbus_connection_remove_filter.
guint answerPropertyReads(GDBusConnection* connection, const char* path,
                          std::shared_ptr<const SniProperties> properties);

}  // namespace tarnel
