#include "app/tray/TrayIcons.h"

#include <wx/icon.h>
#include <wx/taskbar.h>

#include "app/tray/TrayIconChoice.h"
#include "app/tray/TrayIconPictures.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "ui/Resources.h"

namespace tarnel {

class TrayIcons::Icon : public wxTaskBarIcon {
  public:
    Icon(wxWindow& owner, const std::function<void()>& showWindow, const wxIcon& picture,
         const char* tip)
        : owner_(owner), showWindow_(showWindow), picture_(picture), tip_(tip) {
        Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { showWindow_(); });
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                // Posted, as the owner may end and delete the icons in answer.
                wxQueueEvent(owner_.GetEventHandler(),
                             new wxCommandEvent(wxEVT_MENU, event.GetId()));
            },
            ui::CommandId(res::ID_TRAY_EXIT));
    }

    void Show() { SetIcon(picture_, tip_); }
    void Set(const wxIcon& picture, const std::string& tip, bool shown) {
        const wxString text = wxString::FromUTF8(tip);
        // The notification area is told only of a change.
        if (picture.IsSameAs(picture_) && text == tip_) {
            return;
        }
        picture_ = picture;
        tip_ = text;
        if (shown) {
            Show();
        }
    }

  protected:
    // Shown by the base class on a right click (wxEVT_TASKBAR_CLICK), which then deletes it.
    wxMenu* CreatePopupMenu() override { return ui::MakePopupMenu(res::kTrayMenu).release(); }

  private:
    wxWindow& owner_;
    const std::function<void()>& showWindow_;
    wxIcon picture_;
    wxString tip_;
};

TrayIcons::TrayIcons(wxWindow& owner, std::function<void()> showWindow)
    : showWindow_(std::move(showWindow)) {
    for (int number = res::IDI_CPU_FIRST; number <= res::IDI_TRAY_LAST; ++number) {
        pictures_.push_back(ui::ToIcon(trayIconImage(number)));
    }
    processor_ =
        std::make_unique<Icon>(owner, showWindow_, Picture(res::IDI_CPU_FIRST), "Tarnel - CPU");
    disk_ =
        std::make_unique<Icon>(owner, showWindow_, Picture(res::IDI_DISK_FIRST), "Tarnel - Disk");
}

TrayIcons::~TrayIcons() {
    Remove();
}

void TrayIcons::Add() {
    disk_->Show();
    processor_->Show();
    added_ = true;
}

void TrayIcons::Remove() {
    processor_->RemoveIcon();
    disk_->RemoveIcon();
    added_ = false;
}

void TrayIcons::Update(const PerfSnapshot& snapshot, ActivityFlags flags) {
    const double cpu = snapshot.cpuTime;
    const double disk = diskActive(snapshot);
    processor_->Set(Picture(processorIconNumber(cpu, disk)), processorTip(cpu, disk), added_);
    disk_->Set(Picture(diskIconNumber(flags)),
               diskTip(snapshot.diskWriteRate, snapshot.diskReadRate, snapshot.pagesOutRate,
                       snapshot.pagesInRate),
               added_);
}

bool TrayIcons::IsAvailable() {
    return wxTaskBarIcon::IsAvailable();
}

const wxIcon& TrayIcons::Picture(int number) const {
    return pictures_[static_cast<std::size_t>(number - res::IDI_CPU_FIRST)];
}

}  // namespace tarnel
