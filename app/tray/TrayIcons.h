// The two notification-area icons: the processor icon (load and disk activity as lit cells) and
// the disk icon (four activity lamps).
#pragma once

#include <wx/icon.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/ActivityLamps.h"
#include "engine/system/PerfSnapshot.h"

namespace tarnel {

class TrayIcons {
  public:
    // The tray menu's "Exit" reaches `owner` as the menu command ui::CommandId(ID_TRAY_EXIT); a
    // double click on either icon calls `showWindow`.
    TrayIcons(wxWindow& owner, std::function<void()> showWindow);
    ~TrayIcons();
    TrayIcons(const TrayIcons&) = delete;
    TrayIcons& operator=(const TrayIcons&) = delete;

    // Adds the disk icon, then the processor icon, each with its latest picture and tooltip.
    void Add();
    // Removes the processor icon, then the disk icon.
    void Remove();
    bool IsAdded() const { return added_; }

    // The pictures and tooltips of this refresh; shown at once while the icons are added.
    void Update(const PerfSnapshot& snapshot, ActivityFlags flags);

    // Whether a notification area is there to show the icons.
    static bool IsAvailable();

  private:
    class Icon;

    const wxIcon& Picture(int number) const;

    std::function<void()> showWindow_;
    std::vector<wxIcon> pictures_;  // icons 250 to 290
    std::unique_ptr<Icon> processor_;
    std::unique_ptr<Icon> disk_;
    bool added_ = false;
};

}  // namespace tarnel
