// The once-a-second refresh of the machine figures, in its fixed order.
#include <wx/checkbox.h>

#include "app/main/CTarnelDlg.h"
#include "app/main/MachineTexts.h"
#include "app/tray/TrayIcons.h"
#include "controls/ActivityLamps.h"
#include "controls/CMonGauge.h"
#include "controls/CMonLamp.h"
#include "engine/system/MachineFigures.h"
#include "res/Resource.h"

namespace tarnel {

void CTarnelDlg::OnMachineRefresh() {
    // Minimised some other way than through the minimise button.
    if (IsIconized() && !hiddenToTray_ && settings_.trayIcon != 0 && TrayIcons::IsAvailable()) {
        HideToTray();
    }

    const MemoryFigures memory = refreshMachineFigures(platform_, counters_, snapshot_);

    if (ControlAs<wxCheckBox>(res::IDC_KERNEL)->GetValue()) {
        cpuGauge_->ShowValues(snapshot_.cpuTime, privilegedShare(snapshot_));
    } else {
        cpuGauge_->ShowValue(snapshot_.cpuTime);
    }

    const MachineTexts texts =
        machineTexts(snapshot_, clock_.refreshClock(snapshot_.counterClockGhz, generation_));
    SetControlText(res::IDC_CPU_CLOCK, texts.clock.view());

    pageFileGauge_->m_dMax = memory.pageFileTotalMb;
    pageFileGauge_->ShowValue(snapshot_.pageFileUsedMb);
    physMemGauge_->ShowValue(snapshot_.physMemUsedMb);

    diskGauge_->ShowValue(diskActive(snapshot_));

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
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        SetControlText(rates[i].edit, rates[i].text.view());
        lamps_[i]->ShowColour(lampColour(rates[i].lamp, lampRate(rates[i].lamp, snapshot_)));
    }

    tray_->Update(snapshot_, activityFlags(snapshot_));
}

}  // namespace tarnel
