/*
 * Builds the main dialog from its resource template and swaps placeholder controls for gauges,
 * lamps and a graph placed at their rectangles. Two timers share one handler, which tells them
 * apart by id: one drives the once-a-second machine refresh, the other the watch's ticks. The
 * graph, the saved log and the history viewer all read the same history_ that the watch fills. Run
 * turns a private event loop that EndRun stops. The destructor writes the window's place back into
 * the shared settings.
 */
#include "app/main/CTarnelDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dataview.h>
#include <wx/event.h>
#include <wx/evtloop.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <ctime>
#include <utility>

#include "app/about/AboutDlg.h"
#include "app/processlist/ProcessListView.h"
#include "app/processlist/TargetSelection.h"
#include "app/tray/TrayIcons.h"
#include "controls/CMonGauge.h"
#include "controls/CMonGraph.h"
#include "controls/CMonLamp.h"
#include "engine/watch/CycleSetting.h"
#include "engine/watch/WatchTexts.h"
#include "engine/watchlog/WatchLogFile.h"
#include "res/Dialogs.h"
#include "res/Menus.h"
#include "res/Resource.h"
#include "res/Strings.h"
#include "ui/FileDialog.h"
#include "ui/Resources.h"
#include "ui/WholeLines.h"
#include "viewer/HistoryLog.h"
#include "viewer/ViewerFrame.h"

namespace tarnel {

namespace {

// OnTimer compares an event's id with these two to choose between the machine refresh and the
// watch tick.
constexpr int kRefreshTimer = 100;
constexpr int kWatchTimer = 101;
constexpr int kRefreshMs = 1000;
// Above the toolkit's own ids and apart from the resources' numbers and commands.
constexpr int kViewHistoryCommand = wxID_HIGHEST + 1;
// In the refresh's order.
constexpr std::array<int, 4> kLampIds = {res::IDC_DISK_READ_LAMP, res::IDC_DISK_WRITE_LAMP,
                                         res::IDC_PAGES_IN_LAMP, res::IDC_PAGES_OUT_LAMP};

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CTarnelDlg, ui::TemplateDialog)
    EVT_BUTTON(res::IDOK, CTarnelDlg::OnQuit)
    EVT_CLOSE(CTarnelDlg::OnClose)
    EVT_BUTTON(res::IDC_START, CTarnelDlg::OnStartStop)
    EVT_BUTTON(res::IDC_LIST_UPDATE, CTarnelDlg::OnListUpdate)
    EVT_BUTTON(res::IDC_SAVE, CTarnelDlg::OnSave)
    EVT_CHOICE(res::IDC_GRAPH_QUANTITY, CTarnelDlg::OnGraphSelChange)
    EVT_CHECKBOX(res::IDC_KERNEL, CTarnelDlg::OnGraphSelChange)
    EVT_CHECKBOX(res::IDC_TRAY_ICON, CTarnelDlg::OnTrayIconCheck)
    EVT_CHECKBOX(res::IDC_TREE, CTarnelDlg::OnTreeCheck)
    EVT_MENU(ui::CommandId(res::ID_TRAY_EXIT), CTarnelDlg::OnTrayExit)
    EVT_MENU(res::IDM_ABOUTBOX, CTarnelDlg::OnAbout)
    EVT_DATAVIEW_ITEM_CONTEXT_MENU(res::IDC_PROCESS_LIST, CTarnelDlg::OnListRightClick)
    EVT_DATAVIEW_ITEM_ACTIVATED(res::IDC_PROCESS_LIST, CTarnelDlg::OnListDoubleClick)
    EVT_MENU(ui::CommandId(res::ID_VIEW_VIRTUAL_MEMORY), CTarnelDlg::OnViewVirtualMemory)
    EVT_MENU(ui::CommandId(res::ID_EXIT_PROCESS), CTarnelDlg::OnExitProcess)
    EVT_CONTEXT_MENU(CTarnelDlg::OnContextMenu)
    EVT_ICONIZE(CTarnelDlg::OnIconize)
    EVT_TIMER(wxID_ANY, CTarnelDlg::OnTimer)
    EVT_TEXT(wxID_ANY, CTarnelDlg::OnEditChange)
wxEND_EVENT_TABLE()
    // clang-format on

    CTarnelDlg::CTarnelDlg(Platform& platform, Settings& settings)
    : ui::TemplateDialog(nullptr, res::kMainDialog),
      platform_(platform),
      settings_(settings),
      machine_(platform),
      watch_(platform, *this, history_),
      refreshTimer_(this, kRefreshTimer),
      watchTimer_(this, kWatchTimer) {
    // The constructor's order matters: OnMachineRefresh uses the gauges, lamps and tray, so they
    // exist before the refresh timer starts.
    SetIcon(ui::ResourceIcon(res::IDR_MAINFRAME));
    // A new window records (0, 0) and wx skips a move to the place it records, which would leave
    // a saved (0, 0) to the desktop's placement: step off it first so the move always happens.
    Move(settings_.posX + 1, settings_.posY);
    Move(settings_.posX, settings_.posY);
    SetUpControls();
    // processorCount_ stays 1 until here; the label and the first list update both need the real
    // count.
    processorCount_ = platform_.processorCount();
    SetControlText(res::IDC_PROCESSOR_COUNT, printShort("%u", processorCount_).view());
    SetUpGauges();
    SetUpGraph();
    SetUpTray();
    refreshTimer_.Start(kRefreshMs);
    // The first fill of the process list; after this it changes only through List Update or after
    // a process is ended.
    processList_->OnListUpdate(processorCount_);
}

// The teardown ends with StoreWindowRect, whose values CTarnelApp::OnExit saves after this dialog
// is gone.
CTarnelDlg::~CTarnelDlg() {
    // The viewer reads the history, which goes with this dialog.
    delete historyViewer_.get();
    refreshTimer_.Stop();
    watchTimer_.Stop();
    // The tray icon was added only when this setting was on, so it is removed under the same test.
    if (settings_.trayIcon != 0) {
        tray_->Remove();
    }
    StoreWindowRect();
}

// ShowWatchRunning(false) first, so the Start caption and the enabled Save and cycle controls
// match a stopped watch.
void CTarnelDlg::SetUpControls() {
    ShowWatchRunning(false);
    processList_ =
        std::make_unique<ProcessListView>(*ControlAs<wxDataViewCtrl>(res::IDC_PROCESS_LIST),
                                          platform_, Control(res::IDC_TARGET_FRAME));
    // The mode radio buttons reach the watch only through this callback, which calls
    // watch_.setMode.
    targetSelection_ = std::make_unique<TargetSelection>(
        *ControlAs<wxRadioButton>(res::IDC_MODE_FILE),
        *ControlAs<wxRadioButton>(res::IDC_MODE_PROCESS), *ControlAs<wxButton>(res::IDC_SELECT),
        *ControlAs<wxTextCtrl>(res::IDC_FILE_PATH), [this](WatchMode m) { watch_.setMode(m); });
    auto* cycle = ControlAs<wxSpinCtrl>(res::IDC_CYCLE);
    // The cycle's limits and starting value come from CycleSetting; cyclePosition later settles
    // typed text within them.
    cycle->SetRange(kCycleMinMs, kCycleMaxMs);
    cycle->SetValue(kCycleDefaultMs);
    auto* tree = ControlAs<wxCheckBox>(res::IDC_TREE);
    // Settings keep the flag as an integer; any nonzero value means checked.
    tree->SetValue(settings_.tree != 0);
    tree->SetToolTip(res::kTreeToolTip);
}

void CTarnelDlg::SetUpGauges() {
    // Each gauge takes the rectangle of the placeholder control with that id and replaces it, then
    // gets its full scale and unit.
    const auto place = [this](int id, double max, const char* unit) {
        auto* gauge = new CMonGauge;
        gauge->Create(this, wxID_ANY, ControlRect(id));
        ReplaceControl(id, gauge);
        gauge->SetFullScale(max);
        gauge->SetUnit(unit);
        return gauge;
    };
    cpuGauge_ = place(res::IDC_CPU_GAUGE, 100.0, "%");
    const MemoryFigures& memory = machine_.memory();
    // The page file's full scale is set again at every refresh, while physical memory keeps this
    // start-up total.
    pageFileGauge_ = place(res::IDC_PAGEFILE_GAUGE, memory.pageFileTotalMb, "MB");
    pageFileGauge_->SetFirstValue(static_cast<std::int64_t>(memory.pageFileUsedMb));
    physMemGauge_ = place(res::IDC_PHYS_MEM_GAUGE, memory.physMemTotalMb, "MB");
    physMemGauge_->SetFirstValue(static_cast<std::int64_t>(memory.physMemUsedMb));
    diskGauge_ = place(res::IDC_DISK_ACTIVE_GAUGE, 100.0, "%");
    diskGauge_->SetDecimals(1);

    // lamps_[i] replaces the control kLampIds[i]; Lamp() and the refresh's rate table rely on that
    // same index order.
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        lamps_[i] = new CMonLamp;
        lamps_[i]->Create(this, wxID_ANY, ControlRect(kLampIds[i]));
        ReplaceControl(kLampIds[i], lamps_[i]);
    }
}

void CTarnelDlg::SetUpGraph() {
    graph_ = new CMonGraph;
    graph_->Create(this, wxID_ANY, ControlRect(res::IDC_GRAPH));
    ReplaceControl(res::IDC_GRAPH, graph_);
    graph_->SnapWidthToGrid();

    auto* quantities = ControlAs<wxChoice>(res::IDC_GRAPH_QUANTITY);
    // OnGraphSelChange casts the selected index straight to GraphQuantity, so these items must
    // follow the enum's order.
    for (const char* item : res::kGraphQuantityItems) {
        quantities->Append(item);
    }
    quantities->SetSelection(0);
    ui::KeepOnOneLine(*ControlAs<wxStaticText>(res::IDC_GRAPH_SCALE));
    SetControlText(res::IDC_GRAPH_SCALE, "20% / div");

    graph_->SetMax(100.0);
    // The graph draws straight from history_'s arrays; AddPoint and Redraw later pass it indexes
    // into them.
    graph_->SetSeries(SampleHistory::kCapacity, RingValueType::Signed64,
                      history_.mainSeries().data(), history_.subSeries().data());
    ControlAs<wxCheckBox>(res::IDC_KERNEL)->SetValue(true);

    // A double-click on the graph and Ctrl+H both open the history viewer through the same command
    // id.
    graph_->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { OnViewHistory(); });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnViewHistory(); }, kViewHistoryCommand);
    wxAcceleratorEntry viewHistory(wxACCEL_CTRL, 'H', kViewHistoryCommand);
    SetAcceleratorTable(wxAcceleratorTable(1, &viewHistory));
}

void CTarnelDlg::OnViewHistory() {
    // Only one viewer exists at a time; a second request just raises the one already open.
    if (historyViewer_) {
        historyViewer_->Raise();
        return;
    }
    // The path and the columns are given as callbacks, so the viewer reads the watch's current
    // target and tree mode rather than values fixed when it opened.
    auto log = std::make_unique<viewer::HistoryLog>(
        history_, [this] { return std::string(watch_.target().module.path.data()); },
        [this] { return WatchLogColumns(); });
    historyViewer_ = new viewer::ViewerFrame(this, std::move(log));
    historyViewer_->Show();
}

void CTarnelDlg::SetUpTray() {
    // Choosing the tray icon calls ShowFromTray, which brings back a window hidden to the tray.
    tray_ = std::make_unique<TrayIcons>(*this, [this] { ShowFromTray(); });
    ControlAs<wxCheckBox>(res::IDC_TRAY_ICON)->SetValue(settings_.trayIcon != 0);
    if (settings_.trayIcon != 0) {
        tray_->Add();
    }
    // The window always starts shown, whatever the tray setting.
    hiddenToTray_ = false;
}

CMonGauge* CTarnelDlg::Gauge(int id) const {
    // A lookup over the four gauges; for example Gauge(res::IDC_CPU_GAUGE) gives cpuGauge_, and an
    // id not listed gives null.
    const std::pair<int, CMonGauge*> gauges[] = {
        {res::IDC_CPU_GAUGE, cpuGauge_},
        {res::IDC_PAGEFILE_GAUGE, pageFileGauge_},
        {res::IDC_PHYS_MEM_GAUGE, physMemGauge_},
        {res::IDC_DISK_ACTIVE_GAUGE, diskGauge_},
    };
    for (const auto& [gaugeId, gauge] : gauges) {
        if (gaugeId == id) {
            return gauge;
        }
    }
    return nullptr;
}

CMonLamp* CTarnelDlg::Lamp(int id) const {
    // The position of id in kLampIds is its index in lamps_.
    for (std::size_t i = 0; i < lamps_.size(); ++i) {
        if (kLampIds[i] == id) {
            return lamps_[i];
        }
    }
    return nullptr;
}

void CTarnelDlg::OnListUpdate(wxCommandEvent&) {
    processList_->OnListUpdate(processorCount_);
}

void CTarnelDlg::OnSave(wxCommandEvent&) {
    ui::SaveThroughDialog(this, [this](const std::string& path) {
        // The ring hands the writer the records with the current position and the wrapped flag, so
        // the log is written in time order. Save is enabled only while no watch runs.
        const LogRing ring{history_.records(), history_.position(), history_.wrapped()};
        return writeWatchLog(path, watch_.target().module.path.data(), ring, WatchLogColumns());
    });
}

LogColumns CTarnelDlg::WatchLogColumns() const {
    // A log written in tree mode gets the tree columns, otherwise the single-process ones.
    return watch_.state().tree ? LogColumns::Tree : LogColumns::OneProcess;
}

void CTarnelDlg::OnGraphSelChange(wxCommandEvent&) {
    quantity_ =
        static_cast<GraphQuantity>(ControlAs<wxChoice>(res::IDC_GRAPH_QUANTITY)->GetSelection());
    // A new scale text replaces the label only when showGraphQuantity returns one; an empty result
    // keeps the old text.
    const ShortText scale = showGraphQuantity(*graph_, history_, quantity_,
                                              ControlAs<wxCheckBox>(res::IDC_KERNEL)->GetValue());
    if (!scale.empty()) {
        SetControlText(res::IDC_GRAPH_SCALE, scale.view());
    }
}

void CTarnelDlg::OnTrayIconCheck(wxCommandEvent&) {
    // The checkbox takes effect at once and is stored as 1 or 0 for the settings file.
    settings_.trayIcon = ControlAs<wxCheckBox>(res::IDC_TRAY_ICON)->GetValue() ? 1 : 0;
    if (settings_.trayIcon != 0) {
        tray_->Add();
    } else {
        tray_->Remove();
    }
}

void CTarnelDlg::OnTreeCheck(wxCommandEvent&) {
    // Only the setting changes here; StartWatch reads the check box, so a watch already running
    // keeps its mode.
    settings_.tree = ControlAs<wxCheckBox>(res::IDC_TREE)->GetValue() ? 1 : 0;
}

int CTarnelDlg::Run() {
    // The loop is a local, and runLoop_ points to it only while it runs, so EndRun schedules an
    // exit only during Run.
    wxGUIEventLoop loop;
    Show();
    runLoop_ = &loop;
    loop.Run();
    runLoop_ = nullptr;
    // EndRun set this code before it scheduled the exit.
    return GetReturnCode();
}

// Quit, and Enter and Escape, which press it.
void CTarnelDlg::OnQuit(wxCommandEvent&) {
    EndRun(res::IDOK);
}

void CTarnelDlg::OnClose(wxCloseEvent&) {
    EndRun(res::IDOK);
}

void CTarnelDlg::OnTrayExit(wxCommandEvent&) {
    EndRun(res::IDOK);
}

void CTarnelDlg::EndRun(int returnCode) {
    // Under a modal run the modal loop ends instead, and ScheduleExit is not used.
    if (IsModal()) {
        EndModal(returnCode);
        return;
    }
    // The code is stored before the loop ends, so Run returns it.
    SetReturnCode(returnCode);
    Hide();
    // A box or a menu may run a loop of its own inside this one; the run ends after it.
    if (runLoop_ != nullptr) {
        runLoop_->ScheduleExit(returnCode);
    }
}

void CTarnelDlg::OnAbout(wxCommandEvent&) {
    // The About box runs modally on the stack and is gone once it is closed.
    CAboutDlg about(this);
    about.ShowModal();
}

// The desktop gives this window no system menu to extend, so the About item stands in the
// context menu of the dialog's own background.
void CTarnelDlg::OnContextMenu(wxContextMenuEvent& event) {
    const wxString text = ui::ResourceString(res::IDS_ABOUTBOX);
    // Menus asked for over child controls, or an empty About text, go on to the default handling.
    if (event.GetEventObject() != this || text.empty()) {
        event.Skip();
        return;
    }
    wxMenu menu;
    menu.Append(res::IDM_ABOUTBOX, text);
    PopupMenu(&menu);
}

void CTarnelDlg::OnIconize(wxIconizeEvent& event) {
    // Without a notification area a hidden window could not be brought back.
    if (event.IsIconized() && !hiddenToTray_ && settings_.trayIcon != 0 && tray_->IsAvailable()) {
        HideToTray();
    }
}

void CTarnelDlg::HideToTray() {
    Hide();
    hiddenToTray_ = true;
}

void CTarnelDlg::ShowFromTray() {
    // The window is restored from minimised before it is shown, so it comes back at normal size
    // and in front.
    Iconize(false);
    Show();
    Raise();
    hiddenToTray_ = false;
}

void CTarnelDlg::OnTimer(wxTimerEvent& event) {
    if (event.GetId() == kRefreshTimer) {
        OnMachineRefresh();
    } else if (event.GetId() == kWatchTimer) {
        OnWatchTick();
    }
}

void CTarnelDlg::StoreWindowRect() {
    // The full outer rectangle is stored, and the constructor moves the window back to its x and
    // y.
    const wxRect rect = GetRect();
    settings_.posX = rect.x;
    settings_.posY = rect.y;
    settings_.sizeX = rect.width;
    settings_.sizeY = rect.height;
}

std::int64_t CTarnelDlg::calendarTime() {
    // std::time gives seconds since the epoch; the watch reads it through WatchOwner.
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace tarnel
