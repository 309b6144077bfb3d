// The two notification-area icons: the processor icon (load and disk activity as lit cells) and
// the disk icon (four activity lamps). They are StatusNotifierItems where the session bus has a
// host that shows such items, else the toolkit's XEmbed tray icons; never both.
#pragma once

#include <wx/icon.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/tray/TrayLook.h"
#include "controls/ActivityLamps.h"
#include "engine/system/MachineFigures.h"

namespace tarnel {

class SniHostWatch;
class SniItem;
class SniPixmaps;

class TrayIcons {
  public:
    // The tray menu's "Exit" reaches `owner` as the menu command ui::CommandId(ID_TRAY_EXIT); a
    // double click on either icon (an activation, on the bus) calls `showWindow`.
    TrayIcons(wxWindow& owner, std::function<void()> showWindow);
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    // Adds the disk icon, then the processor icon, each with its latest picture and tooltip.
    void Add();
    // Removes the processor icon, then the disk icon.
    void Remove();
    bool IsAdded() const { return added_; }

    // The pictures and tooltips of this refresh; shown at once while the icons are added. A bus
    // that has not answered by now counts as one without a host.
    void Update(const PerfSnapshot& snapshot, ActivityFlags flags);

    // Whether a notification area of either kind is there to show the icons.
    bool IsAvailable() const;
    // Where the icons are shown now; it follows the bus's host as it comes and goes.
    TrayBackEnd BackEnd() const { return shown_; }

  private:
    class Icon;

    const wxIcon& Picture(int number) const;
    // Moves the icons to the area chosen now.
    void Follow();
    std::unique_ptr<SniItem> MakeItem(const char* id, const SniLook& look);
    void RegisterItems();

    wxWindow& owner_;
    std::function<void()> showWindow_;
    std::vector<wxIcon> pictures_;  // icons 250 to 290
    std::unique_ptr<Icon> processor_;
    std::unique_ptr<Icon> disk_;
    SniLook processorLook_;
    SniLook diskLook_;
    std::unique_ptr<SniPixmaps> pixmaps_;
    std::unique_ptr<SniItem> sniDisk_;
    std::unique_ptr<SniItem> sniProcessor_;
    std::unique_ptr<SniHostWatch> hostWatch_;
    // A bus item's menu is asked for or open; shared with the queued call that shows it.
    std::shared_ptr<bool> menuAsked_ = std::make_shared<bool>(false);
    TrayBackEnd shown_ = TrayBackEnd::None;
    bool added_ = false;
};

}  // namespace tarnel
