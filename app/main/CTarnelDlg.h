// The main window: target selection and process list, the machine figures refreshed once a
// second, the watch with its values and graph, and the tray icons. It owns everything else.
#pragma once

#include <wx/timer.h>
#include <wx/weakref.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/settings/Settings.h"
#include "engine/system/MachineFigures.h"
#include "engine/system/MachineMonitor.h"
#include "engine/watch/SampleHistory.h"
#include "engine/watch/Watch.h"
#include "engine/watch/WatchOwner.h"
#include "engine/watch/WatchTexts.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "ui/TemplateDialog.h"

class wxCloseEvent;
class wxContextMenuEvent;
class wxGUIEventLoop;
class wxIconizeEvent;
class wxTextCtrl;
class wxDataViewEvent;

namespace tarnel {

namespace viewer {
class ViewerFrame;
}

class CMonGauge;
class CMonGraph;
class CMonLamp;
class Platform;
class ProcessListView;
class TargetSelection;
class TrayIcons;

class CTarnelDlg : public ui::TemplateDialog, private WatchOwner {
  public:
    // settings: the application's, read at start-up; the window's place is stored back into it
    // when the dialog is destroyed, and the tray and tree check boxes change its TRAYICON and
    // TREE.
    CTarnelDlg(Platform& platform, Settings& settings);
    ~CTarnelDlg() override;

    // Shows the dialog and runs until it ends (Quit, Enter, Escape, the title bar's close, the
    // tray's Exit); gives the code it ended with. The run is modeless: on GTK hiding a modal
    // dialog ends it, and a tray menu never reaches an owner that runs modally, so a modal run
    // could neither hide to the tray nor be ended from it.
    int Run();

    // Timer 100 and timer 101; public so tests can run them without waiting.
    void OnMachineRefresh();
    void OnWatchTick();

    const PerfSnapshot& Snapshot() const { return machine_.snapshot(); }
    const SampleHistory& History() const { return history_; }
    const Watch& GetWatch() const { return watch_; }
    // By control number; null for a number that names no gauge or lamp.
    CMonGauge* Gauge(int id) const;
    CMonGraph& Graph() const { return *graph_; }
    CMonLamp* Lamp(int id) const;
    TrayIcons& Tray() const { return *tray_; }
    ProcessListView& ProcessList() const { return *processList_; }
    bool HiddenToTray() const { return hiddenToTray_; }
    bool WatchTimerRunning() const { return watchTimer_.IsRunning(); }
    // The viewer on the watch's history, while it is open.
    viewer::ViewerFrame* HistoryViewer() const { return historyViewer_.get(); }

  private:
    void SetUpControls();
    // A control's window text; an unchanged text is left alone.
    void SetControlText(int controlId, std::string_view text);
    void setEditText(int controlId, wxTextCtrl& edit, std::string_view text);
    // What Start, Stop and the tick say happened, shown in the watch's controls and graph.
    void StartWatch();
    void StopWatch();
    void ShowWatchRunning(bool running);
    void ShowWatchRecord(const WatchTick& ticked);
    void ShowWatchText(WatchField field, std::string_view text);
    void SetUpGauges();
    void SetUpGraph();
    void SetUpTray();

    void OnStartStop(wxCommandEvent& event);
    void OnEditChange(wxCommandEvent& event);
    void OnListUpdate(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    // The columns of the log of the history: those of the watch that recorded it.
    LogColumns WatchLogColumns() const;
    void OnGraphSelChange(wxCommandEvent& event);
    // Double-click on the graph, or Ctrl+H: the history in the viewer, which follows the watch.
    void OnViewHistory();
    void OnTrayIconCheck(wxCommandEvent& event);
    void OnTreeCheck(wxCommandEvent& event);
    void OnTrayExit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    // Process commands on the selected row of the process list.
    void OnListRightClick(wxDataViewEvent& event);
    void OnListDoubleClick(wxDataViewEvent& event);
    void OnViewVirtualMemory(wxCommandEvent& event);
    void OnExitProcess(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    // Ends the run (or a modal run, as a modal dialog ends) with this code.
    void EndRun(int returnCode);
    void OnIconize(wxIconizeEvent& event);
    void OnTimer(wxTimerEvent& event);
    void HideToTray();
    void ShowFromTray();
    void StoreWindowRect();

    // WatchOwner
    std::string filePathText() override;
    std::optional<ProcessIdentity> selectedRowProcess() override;
    std::int32_t cyclePosition() override;
    GraphQuantity graphQuantity() override { return quantity_; }
    const PerfSnapshot& latestMachine() override { return machine_.snapshot(); }
    std::uint32_t processorCount() override { return processorCount_; }
    std::int64_t calendarTime() override;

    Platform& platform_;
    Settings& settings_;
    MachineMonitor machine_;
    std::uint32_t processorCount_ = 1;
    SampleHistory history_;
    Watch watch_;
    GraphQuantity quantity_ = GraphQuantity::Cpu;

    CMonGauge* cpuGauge_ = nullptr;
    CMonGauge* pageFileGauge_ = nullptr;
    CMonGauge* physMemGauge_ = nullptr;
    CMonGauge* diskGauge_ = nullptr;
    CMonGraph* graph_ = nullptr;
    std::array<CMonLamp*, 4> lamps_{};  // in the refresh's order: disk read, disk write, in, out

    std::unique_ptr<ProcessListView> processList_;
    std::unique_ptr<TargetSelection> targetSelection_;
    std::unique_ptr<TrayIcons> tray_;
    wxWeakRef<viewer::ViewerFrame> historyViewer_;
    bool hiddenToTray_ = false;
    wxGUIEventLoop* runLoop_ = nullptr;  // while Run runs
    // What SetControlText last put in each edit that nothing changed since: reading a text back
    // from the toolkit on every tick costs more than the comparison it serves.
    std::unordered_map<int, std::string> shownTexts_;

    wxTimer refreshTimer_;
    wxTimer watchTimer_;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace tarnel
