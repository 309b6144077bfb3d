// The once-a-second refresh of the machine figures, in its fixed order.
#include <wx/checkbox.h>

#include "app/main/CTarnelDlg.h"
#include "app/main/MachineTexts.h"
#include "app/tray/TrayIcons.h"
#include "controls/ActivityLamps.h"
#include "controls/CMonGauge.h"
#include "controls/CMonLamp.h"
#include "res/Resource.h"

namespace tarnel {

// Runs every second from the refresh timer, and tests can call it directly. The hide-to-tray test
// here mirrors OnIconize.
void CTarnelDlg::OnMachineRefresh() {
    // Minimised some other way than through the minimise button.
    if (IsIconized() && !hiddenToTray_ && settings_.trayIcon != 0 && tray_->IsAvailable()) {
        HideToTray();
    }

    // The snapshot is read only after refresh, so every control below shows the same sample.
    machine_.refresh();
    const PerfSnapshot& snapshot = machine_.snapshot();

    // With Kernel checked the gauge shows two values: total CPU time and the privileged share of
    // it.
    if (ControlAs<wxCheckBox>(res::IDC_KERNEL)->GetValue()) {
        cpuGauge_->ShowValues(snapshot.cpuTime, privilegedShare(snapshot));
    } else {
        cpuGauge_->ShowValue(snapshot.cpuTime);
    }

    const MachineTexts texts = machineTexts(snapshot, machine_.clockGhz());
    SetControlText(res::IDC_CPU_CLOCK, texts.clock.view());

    // The page file's total is read again at each refresh, so the scale follows when it grows or
    // shrinks.
    pageFileGauge_->SetFullScale(machine_.memory().pageFileTotalMb);
    pageFileGauge_->ShowValue(snapshot.pageFileUsedMb);
    physMemGauge_->ShowValue(snapshot.physMemUsedMb);

    diskGauge_->ShowValue(diskActive(snapshot));

    const struct {
        int edit;
        const ShortText& text;
        tarnel::Lamp lamp;
    } rates[] = {
        {res::IDC_DISK_READ_RATE, texts.diskRead, tarnel::Lamp::DiskRead},
        {res::IDC_DISK_WRITE_RATE, texts.diskWrite, tarnel::Lamp::DiskWrite},
        {res::IDC_PAGES_IN_RATE, texts.pagesIn, tarnel::Lamp::PagesIn},
        {res::IDC_PAGES_OUT_RATE, texts.pagesOut, tarnel::Lamp::PagesOut},
    };
    // rates has one row per lamp in lamps_ order, and each row pairs a rate's edit with its lamp
    // colour.
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        SetControlText(rates[i].edit, rates[i].text.view());
        lamps_[i]->ShowColour(lampColour(rates[i].lamp, lampRate(rates[i].lamp, snapshot)));
    }

    tray_->Update(snapshot, activityFlags(snapshot));
}

}  // namespace tarnel
