#include "app/tray/TrayIcons.h"

#include <wx/icon.h>
#include <wx/menu.h>
#include <wx/taskbar.h>

#include "app/tray/SessionBus.h"
#include "app/tray/SniItem.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "ui/Resources.h"

namespace tarnel {
namespace {

// Posted, as the owner may end and delete the icons in answer.
void postMenuCommand(wxWindow& owner, int command) {
    wxQueueEvent(owner.GetEventHandler(), new wxCommandEvent(wxEVT_MENU, command));
}

}  // namespace

class TrayIcons::Icon : public wxTaskBarIcon {
  public:
    Icon(wxWindow& owner, const std::function<void()>& showWindow, const wxIcon& picture,
         std::string tip)
        : owner_(owner), showWindow_(showWindow), picture_(picture), tip_(std::move(tip)) {
        Bind(wxEVT_TASKBAR_LEFT_DCLICK, [this](wxTaskBarIconEvent&) { showWindow_(); });
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& event) { postMenuCommand(owner_, event.GetId()); },
            ui::CommandId(res::ID_TRAY_EXIT));
    }

    void Show() { SetIcon(picture_, wxString::FromUTF8(tip_)); }
    // Kept as given, and made the toolkit's text only when shown: on the bus it never is.
    void Set(const wxIcon& picture, const std::string& tip, bool shown) {
        // The notification area is told only of a change.
        if (picture.IsSameAs(picture_) && tip == tip_) {
            return;
        }
        picture_ = picture;
        tip_ = tip;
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
    std::string tip_;  // UTF-8
};

TrayIcons::TrayIcons(wxWindow& owner, std::function<void()> showWindow)
    : owner_(owner),
      showWindow_(std::move(showWindow)),
      processorLook_{res::IDI_CPU_FIRST, "Tarnel - CPU"},
      diskLook_{res::IDI_DISK_FIRST, "Tarnel - Disk"},
      pixmaps_(std::make_unique<SniPixmaps>(&trayIconImage)) {
    for (int number = res::IDI_CPU_FIRST; number <= res::IDI_TRAY_LAST; ++number) {
        pictures_.push_back(ui::ToIcon(trayIconImage(number)));
    }
    processor_ = std::make_unique<Icon>(owner, showWindow_, Picture(processorLook_.picture),
                                        processorLook_.tip);
    disk_ = std::make_unique<Icon>(owner, showWindow_, Picture(diskLook_.picture), diskLook_.tip);
    hostWatch_ = std::make_unique<SniHostWatch>([this] { Follow(); });
}

TrayIcons::~TrayIcons() {
    Remove();
}

void TrayIcons::Add() {
    added_ = true;
    Follow();
}

void TrayIcons::Remove() {
    added_ = false;
    Follow();
}

void TrayIcons::Update(const PerfSnapshot& snapshot, ActivityFlags flags) {
    const double cpu = snapshot.cpuTime;
    const double disk = diskActive(snapshot);
    processorLook_ = {processorIconNumber(cpu, disk), processorTip(cpu, disk)};
    diskLook_ = {diskIconNumber(flags), diskTip(snapshot.diskWriteRate, snapshot.diskReadRate,
                                                snapshot.pagesOutRate, snapshot.pagesInRate)};
    const bool embedded = shown_ == TrayBackEnd::XEmbed;
    processor_->Set(Picture(processorLook_.picture), processorLook_.tip, embedded);
    disk_->Set(Picture(diskLook_.picture), diskLook_.tip, embedded);
    if (sniProcessor_) {
        sniProcessor_->Show(processorLook_);
        sniDisk_->Show(diskLook_);
    }
    hostWatch_->StopWaiting();
}

bool TrayIcons::IsAvailable() const {
    return hostWatch_->State() == SniHost::Present || wxTaskBarIcon::IsAvailable();
}

const wxIcon& TrayIcons::Picture(int number) const {
    return pictures_[static_cast<std::size_t>(number - res::IDI_CPU_FIRST)];
}

void TrayIcons::Follow() {
    const TrayBackEnd wanted = chooseTrayBackEnd(added_, hostWatch_->State());
    if (wanted == shown_) {
        return;
    }
    // Out of the old area, the processor icon first; an icon that is not there is left alone.
    processor_->RemoveIcon();
    disk_->RemoveIcon();
    sniProcessor_.reset();
    sniDisk_.reset();
    shown_ = wanted;
    if (wanted == TrayBackEnd::XEmbed) {
        disk_->Show();
        processor_->Show();
    } else if (wanted == TrayBackEnd::StatusNotifier) {
        sniDisk_ = MakeItem("tarnel-disk", diskLook_);
        sniProcessor_ = MakeItem("tarnel-cpu", processorLook_);
    }
}

std::unique_ptr<SniItem> TrayIcons::MakeItem(const char* id, const SniLook& look) {
    SniItemActions actions{
        .activate = [this] { showWindow_(); },
        .contextMenu =
            [&owner = owner_, asked = menuAsked_](int x, int y) {
                // One menu at a time: the loop of each menu would run the next one asked for, so
                // a client asking again and again would stack menus until the stack runs out.
                if (*asked) {
                    return;
                }
                *asked = true;
                // After the host's call has returned; the menu runs a loop of its own.
                owner.CallAfter([&owner, asked, x, y] {
                    const auto menu = ui::MakePopupMenu(res::kTrayMenu);
                    owner.PopupMenu(menu.get(), owner.ScreenToClient(wxPoint(x, y)));
                    *asked = false;
                });
            },
        .menuClicked =
            [&owner = owner_](int command) { postMenuCommand(owner, ui::CommandId(command)); },
    };
    return std::make_unique<SniItem>(hostWatch_->Address(), id, *pixmaps_, look,
                                     dbusMenuItems(res::kTrayMenu), std::move(actions),
                                     [this] { RegisterItems(); });
}

// Once both are on the bus: the disk icon first, the processor icon on the watcher's answer, so
// that the watcher takes them in that order.
void TrayIcons::RegisterItems() {
    if (sniDisk_ && sniProcessor_ && sniDisk_->Ready() && sniProcessor_->Ready()) {
        sniDisk_->Register([this] {
            if (sniProcessor_) {
                sniProcessor_->Register([] {});
            }
        });
    }
}

}  // namespace tarnel
