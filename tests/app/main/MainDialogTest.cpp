#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "controls/CMonGauge.h"
#include "controls/CMonGraph.h"
#include "engine/watch/WatchTexts.h"
#include "engine/watchlog/WatchLogFormat.h"
#include "tests/app/main/MainDialogFixture.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/SplitText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/WaitUntil.h"
#include "ui/Resources.h"

namespace tarnel::test {
namespace {

using namespace res;

constexpr std::uint32_t kWorkerPid = 300;
constexpr const char* kWorkerPath = "/opt/app/worker";

// The figures of a watched process's first reading.
ScriptedPlatform::Process& addWorker(ScriptedPlatform& platform, std::uint32_t pid) {
    ScriptedPlatform::Process& p = platform.addProcess(pid, kWorkerPath);
    p.figures.resident = 1'000'000;
    p.figures.residentPeak = 1'500'000;
    p.figures.privateBytes = 3'000'000;
    p.figures.privatePeak = 3'500'000;
    p.figures.readBytes = 1'234'567;
    p.figures.writeBytes = 10'000;
    return p;
}

// Moves a process on by one cycle: processor time and bytes read grow, the working set follows.
void work(ScriptedPlatform::Process& p, std::uint64_t workingSet) {
    p.figures.kernelNs += 200'000'000;
    p.figures.userNs += 500'000'000;
    p.figures.resident = workingSet;
    p.figures.readBytes += 1'000'000;
}

// The process-value edits, which the first cycle of a watch leaves as they were.
constexpr int kValueEdits[] = {
    IDC_MODULE_PATH,
    IDC_ELAPSED,
    IDC_CPU_TOTAL,
    IDC_CPU_KERNEL,
    IDC_CPU_USER,
    IDC_CPU_TOTAL_SECONDS,
    IDC_CPU_KERNEL_SECONDS,
    IDC_CPU_USER_SECONDS,
    IDC_MEM_USAGE,
    IDC_MEM_PEAK,
    IDC_MEM_DELTA_USAGE,
    IDC_MEM_DELTA_PEAK,
    IDC_PAGEFILE_USAGE,
    IDC_PAGEFILE_PEAK,
    IDC_PAGEFILE_DELTA_USAGE,
    IDC_PAGEFILE_DELTA_PEAK,
    IDC_IO_READ,
    IDC_IO_WRITE,
    IDC_IO_OTHER,
    IDC_IO_DELTA_READ,
    IDC_IO_DELTA_WRITE,
    IDC_IO_DELTA_OTHER,
};

TEST_F(MainDialogTest, StartsReadyToWatchAListedProcess) {
    platform.processors = 4;
    addWorker(platform, kWorkerPid);
    platform.addProcess(301, "/usr/bin/editor");
    for (const int tray : {0, 1}) {
        SCOPED_TRACE(tray);
        settings.trayIcon = tray;
        settings.tree = 1 - tray;
        CTarnelDlg& d = open();

        EXPECT_EQ(d.GetTitle(), "Tarnel");
        EXPECT_EQ(text(IDC_START), "Start");
        EXPECT_TRUE(control<wxRadioButton>(IDC_MODE_PROCESS)->GetValue());
        EXPECT_FALSE(control<wxRadioButton>(IDC_MODE_FILE)->GetValue());
        auto* cycle = control<wxSpinCtrl>(IDC_CYCLE);
        EXPECT_EQ(cycle->GetValue(), 1000);
        EXPECT_EQ(cycle->GetMin(), 100);
        EXPECT_EQ(cycle->GetMax(), 5000);
        auto* quantity = control<wxChoice>(IDC_GRAPH_QUANTITY);
        EXPECT_EQ(quantity->GetCount(), 14U);
        EXPECT_EQ(quantity->GetStringSelection(), "CPU");
        EXPECT_EQ(text(IDC_GRAPH_SCALE), "20% / div");
        EXPECT_TRUE(control<wxCheckBox>(IDC_KERNEL)->GetValue());
        EXPECT_EQ(text(IDC_PROCESSOR_COUNT), "4");
        EXPECT_EQ(control<wxCheckBox>(IDC_TRAY_ICON)->GetValue(), tray == 1);
        EXPECT_EQ(control<wxCheckBox>(IDC_TREE)->GetValue(), tray == 0);
        EXPECT_EQ(d.Tray().IsAdded(), tray == 1);
        EXPECT_TRUE(enabled(IDC_SAVE));
        EXPECT_TRUE(enabled(IDC_CYCLE));
        EXPECT_FALSE(d.WatchTimerRunning());
        EXPECT_EQ(d.ProcessList().rowCount(), 2);
        EXPECT_EQ(listedRows(), 2u);

        // 8 GB of memory with 2 GB in use, 10 GB of page file with 3 GB in use.
        EXPECT_EQ(d.Gauge(IDC_CPU_GAUGE)->FullScale(), 100.0);
        EXPECT_EQ(d.Gauge(IDC_PAGEFILE_GAUGE)->FullScale(), 10240.0);
        EXPECT_EQ(d.Gauge(IDC_PAGEFILE_GAUGE)->FirstValue(), 3072);
        EXPECT_EQ(d.Gauge(IDC_PHYS_MEM_GAUGE)->FullScale(), 8192.0);
        EXPECT_EQ(d.Gauge(IDC_PHYS_MEM_GAUGE)->FirstValue(), 2048);
        EXPECT_EQ(d.Gauge(IDC_DISK_ACTIVE_GAUGE)->FullScale(), 100.0);
        EXPECT_EQ(d.Gauge(IDC_DISK_ACTIVE_GAUGE)->Decimals(), 1);

        EXPECT_EQ(d.Graph().Width(), d.ControlRect(IDC_GRAPH).width / 20 * 20);
        EXPECT_EQ(d.Graph().Max(), 100.0);
        EXPECT_EQ(d.Graph().RingSize(), SampleHistory::kCapacity);
        EXPECT_EQ(d.Graph().MainSeries(), d.History().mainSeries().data());
        EXPECT_EQ(d.Graph().SubSeries(), d.History().subSeries().data());
    }
}

TEST_F(MainDialogTest, RefusedStartsSayWhyAndLeaveTheWatchIdle) {
    addWorker(platform, kWorkerPid);
    const struct {
        int mode;
        std::string path;
        const char* message;
    } cases[] = {
        {IDC_MODE_PROCESS, "", "Process Not Selected."},
        {IDC_MODE_FILE, "", "File Not Found."},
        {IDC_MODE_FILE, "/" + std::string(kPathCapacity, 'a'), "File Path Too Long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        CTarnelDlg& d = open();
        chooseRadio(c.mode);
        typePath(c.path);
        wxTEST_DIALOG(click(IDC_START), ExpectMessageBox(c.message, wxID_OK, "Tarnel"));
        EXPECT_EQ(text(IDC_START), "Start");
        EXPECT_TRUE(enabled(IDC_SAVE));
        EXPECT_TRUE(enabled(IDC_CYCLE));
        EXPECT_FALSE(d.WatchTimerRunning());
        EXPECT_FALSE(d.GetWatch().state().running);
        EXPECT_EQ(d.GetWatch().target().processId, -1);
    }
}

TEST_F(MainDialogTest, ProcessWatchShowsThePidFirstAndTheRecordsValuesNext) {
    platform.processors = 4;
    ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
    CTarnelDlg& d = open();
    selectRow(kWorkerPid);
    click(IDC_START);
    EXPECT_EQ(text(IDC_START), "Stop");
    EXPECT_FALSE(enabled(IDC_SAVE));
    EXPECT_FALSE(enabled(IDC_CYCLE));
    EXPECT_TRUE(d.WatchTimerRunning());

    d.OnWatchTick();
    EXPECT_EQ(text(IDC_PID), "300");
    for (const int id : kValueEdits) {
        EXPECT_EQ(text(id), "") << "control " << id;
    }
    EXPECT_EQ(d.History().position(), 0);

    // One cycle later: 0.2 s of kernel and 0.5 s of user time over 4 processors, and 3725 s
    // since the first cycle.
    work(worker, 995'904);
    worker.figures.residentPeak = 2'000'000;
    worker.figures.privateBytes = 3'100'000;
    platform.advance(3'725'000);
    d.OnWatchTick();

    const std::pair<int, const char*> expected[] = {
        {IDC_PID, "300"},
        {IDC_MODULE_PATH, kWorkerPath},
        {IDC_ELAPSED, "1:02:05"},
        {IDC_CPU_TOTAL, "17"},
        {IDC_CPU_KERNEL, "5"},
        {IDC_CPU_USER, "12"},
        {IDC_CPU_TOTAL_SECONDS, "0.700"},
        {IDC_CPU_KERNEL_SECONDS, "0.200"},
        {IDC_CPU_USER_SECONDS, "0.500"},
        {IDC_MEM_USAGE, "995,904"},
        {IDC_MEM_PEAK, "2,000,000"},
        {IDC_MEM_DELTA_USAGE, "-4,096"},
        {IDC_MEM_DELTA_PEAK, "500,000"},
        {IDC_PAGEFILE_USAGE, "3,100,000"},
        {IDC_PAGEFILE_PEAK, "3,500,000"},
        {IDC_PAGEFILE_DELTA_USAGE, "100,000"},
        {IDC_PAGEFILE_DELTA_PEAK, "0"},
        {IDC_IO_READ, "2,234,567"},
        {IDC_IO_WRITE, "10,000"},
        {IDC_IO_OTHER, "0"},
        {IDC_IO_DELTA_READ, "1,000,000"},
        {IDC_IO_DELTA_WRITE, "0"},
        {IDC_IO_DELTA_OTHER, "0"},
        {IDC_GRAPH_SCALE, "20% / div"},
    };
    for (const auto& [id, value] : expected) {
        EXPECT_EQ(text(id), value) << "control " << id;
    }
    EXPECT_EQ(d.History().position(), 1);
    EXPECT_EQ(d.History().records()[0].memDeltaUsage, -4096);

    // A figure too wide for its edit reads whole in a smaller size, and in full in its tooltip;
    // back within the edit, it takes the dialog's size again.
    auto* written = d.ControlAs<wxTextCtrl>(IDC_IO_WRITE);
    const double normalSize = d.GetFont().GetFractionalPointSize();
    worker.figures.writeBytes = 2'726'297'600'000;
    platform.advance(100);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_IO_WRITE), "2,726,297,600,000");
    EXPECT_EQ(written->GetInsertionPoint(), 0);
    EXPECT_LT(written->GetFont().GetFractionalPointSize(), normalSize);
    ASSERT_NE(written->GetToolTip(), nullptr);
    EXPECT_EQ(written->GetToolTip()->GetTip(), "2,726,297,600,000");
    worker.figures.writeBytes = 10'000;
    platform.advance(100);
    d.OnWatchTick();
    EXPECT_EQ(written->GetFont().GetFractionalPointSize(), normalSize);
    EXPECT_EQ(written->GetToolTip(), nullptr);

    // Typed over, a value is put back by the next cycle even though it did not change.
    d.ControlAs<wxTextCtrl>(IDC_MEM_USAGE)->SetValue("typed");
    d.ControlAs<wxTextCtrl>(IDC_MODULE_PATH)->SetValue("");
    platform.advance(100);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_MEM_USAGE), "995,904");
    EXPECT_EQ(text(IDC_MODULE_PATH), kWorkerPath);
}

TEST_F(MainDialogTest, ProcessWatchEndsWithItsTargetAndKeepsItsHistory) {
    ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
    CTarnelDlg& d = open();
    selectRow(kWorkerPid);
    click(IDC_START);
    d.OnWatchTick();
    work(worker, 1'100'000);
    d.OnWatchTick();
    ASSERT_EQ(text(IDC_MEM_USAGE), "1,100,000");

    platform.removeProcess(kWorkerPid);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_START), "Start");
    EXPECT_TRUE(enabled(IDC_SAVE));
    EXPECT_TRUE(enabled(IDC_CYCLE));
    EXPECT_FALSE(d.WatchTimerRunning());
    EXPECT_FALSE(d.GetWatch().state().running);
    EXPECT_EQ(d.History().position(), 1);
    EXPECT_EQ(text(IDC_MEM_USAGE), "1,100,000");
}

// Nothing on screen may belong to another process: not after Start on a row whose process has
// ended, nor while a File-mode search waits.
TEST_F(MainDialogTest, StartBlanksTheLastTargetsFields) {
    CTarnelDlg& d = open();
    const struct {
        const char* name;
        std::function<void()> startNext;
        const char* pid;
    } cases[] = {
        {"a row whose process ended",
         [&] {
             platform.removeProcess(kWorkerPid);
             click(IDC_START);
             d.OnWatchTick();
         },
         "300"},
        {"a search that waits",
         [&] {
             chooseRadio(IDC_MODE_FILE);
             typePath("/opt/app/not-running");
             click(IDC_START);
             d.OnWatchTick();
         },
         ""},
    };
    for (const auto& c : cases) {
        ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
        chooseRadio(IDC_MODE_PROCESS);
        click(IDC_LIST_UPDATE);
        selectRow(kWorkerPid);
        click(IDC_START);
        d.OnWatchTick();
        work(worker, 1'100'000);
        d.OnWatchTick();
        click(IDC_START);
        ASSERT_EQ(text(IDC_MEM_USAGE), "1,100,000");

        c.startNext();
        EXPECT_EQ(text(IDC_PID), c.pid) << c.name;
        for (const int edit : kValueEdits) {
            EXPECT_EQ(text(edit), "") << c.name << ", control " << edit;
        }
        if (d.GetWatch().state().running) {
            click(IDC_START);
        }
    }
}

TEST_F(MainDialogTest, FileWatchWaitsForItsProgramAndFollowsARestart) {
    CTarnelDlg& d = open();
    chooseRadio(IDC_MODE_FILE);
    typePath(kWorkerPath);
    click(IDC_START);
    EXPECT_EQ(text(IDC_START), "Stop");
    EXPECT_TRUE(d.WatchTimerRunning());

    d.OnWatchTick();
    EXPECT_EQ(text(IDC_PID), "");

    ScriptedPlatform::Process& first = addWorker(platform, kWorkerPid);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_PID), "300");
    EXPECT_EQ(text(IDC_MEM_USAGE), "");
    work(first, 1'200'000);
    platform.advance(5000);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_ELAPSED), "0:00:05");
    EXPECT_EQ(text(IDC_MEM_DELTA_USAGE), "200,000");

    platform.removeProcess(kWorkerPid);
    d.OnWatchTick();
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_START), "Stop");
    EXPECT_TRUE(d.WatchTimerRunning());
    EXPECT_EQ(d.GetWatch().target().processId, -1);

    // The restarted program gets a new baseline and a new start; its records join the history.
    ScriptedPlatform::Process& second = addWorker(platform, 301);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_PID), "301");
    work(second, 1'000'000);
    platform.advance(1000);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_ELAPSED), "0:00:01");
    EXPECT_EQ(text(IDC_MEM_DELTA_USAGE), "0");
    EXPECT_EQ(text(IDC_IO_DELTA_READ), "1,000,000");
    EXPECT_EQ(d.History().position(), 2);
}

// A save dialog that asks before replacing a file and offers names without an extension.
class ExpectSaveDialog : public ExpectFileDialog {
  public:
    using ExpectFileDialog::ExpectFileDialog;

  protected:
    int OnInvoked(wxFileDialog* dialog) const override {
        EXPECT_TRUE(dialog->HasFlag(wxFD_SAVE));
        EXPECT_TRUE(dialog->HasFlag(wxFD_OVERWRITE_PROMPT));
        EXPECT_TRUE(wxMatchWild(dialog->GetWildcard().AfterFirst('|'), "worker-log"));
        return ExpectFileDialog::OnInvoked(dialog);
    }
};

// A message box that names a file.
class ExpectMessageNaming : public wxExpectModalBase<wxMessageDialog> {
  public:
    explicit ExpectMessageNaming(const std::string& path) : path_(path) {}

  protected:
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_NE(dialog->GetMessage().utf8_string().find(path_), std::string::npos)
            << dialog->GetMessage().utf8_string();
        return wxID_OK;
    }

  private:
    std::string path_;
};

class SaveTest : public MainDialogTest {
  protected:
    // A Process-mode watch of three records, stopped.
    void watchThreeCycles() {
        ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
        open();
        selectRow(kWorkerPid);
        click(IDC_START);
        dialog->OnWatchTick();
        for (const std::uint64_t ws : {1'004'096ULL, 1'008'192ULL, 1'012'288ULL}) {
            work(worker, ws);
            dialog->OnWatchTick();
        }
        click(IDC_START);
        ASSERT_EQ(dialog->History().position(), 3);
    }

    void save(const std::string& path) {
        wxTEST_DIALOG(click(IDC_SAVE), ExpectSaveDialog(wxString::FromUTF8(path)));
    }

    TempTree folder_;
};

TEST_F(SaveTest, WritesTheHistoryIntoTheChosenFileReplacingItsContent) {
    watchThreeCycles();
    const std::string path = folder_.path("worker-log");
    folder_.write("worker-log", std::string(100000, 'x'));

    save(path);

    const std::string content = test::fileText(path);
    EXPECT_EQ(content.find('x'), std::string::npos);
    const std::vector<std::string> lines = split(content, "\r\n");
    ASSERT_EQ(lines.size(), 3U + 3U + 1U) << content.substr(0, 400);
    EXPECT_EQ(lines[0], std::string("Process\t") + kWorkerPath);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2].rfind("No.\tDate/Time\tCPU[%]\t", 0), 0U) << lines[2];
    EXPECT_EQ(lines[6], "");
    for (std::size_t i = 0; i < 3; ++i) {
        const SampleRecord& record = dialog->History().records()[i];
        const std::vector<std::string> cells = split(lines[3 + i], "\t");
        ASSERT_EQ(cells.size(), 31U) << lines[3 + i];
        EXPECT_EQ(cells[0], std::to_string(i + 1));
        EXPECT_EQ(cells[8], formatThousands(record.memUsage));
        EXPECT_EQ(cells[16], formatThousands(record.ioRead));
        EXPECT_EQ(cells[19], formatThousands(record.ioDeltaRead));
    }
    EXPECT_EQ(dialog->History().position(), 3);
    EXPECT_TRUE(enabled(IDC_SAVE));
}

// As root onto another user's file with a second link and a name that leaves no room beside it:
// the history is saved, and the file stays that user's and both names show it.
TEST_F(SaveTest, AFileOfAnotherUserWithALongNameKeepsItsOwnerAndLinks) {
    watchThreeCycles();
    constexpr uid_t kOther = 65534;
    const std::string name(245, 'w');
    const std::string path = folder_.path(name);
    const std::string second = folder_.path("second");
    folder_.write(name, "old");
    ASSERT_EQ(chown(path.c_str(), kOther, kOther), 0);
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);

    save(path);

    const std::string content = test::fileText(path);
    EXPECT_EQ(split(content, "\r\n").size(), 3U + 3U + 1U) << content.substr(0, 400);
    EXPECT_EQ(test::fileText(second), content);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOther);
    EXPECT_EQ(info.st_nlink, 2U);
}

TEST_F(SaveTest, AFailedSaveIsReportedNamingTheFile) {
    watchThreeCycles();
    // A write that fails midway, and a file that even its owner may not open for writing.
    for (const char* path : {"/dev/full", "/sys/devices/system/cpu/online"}) {
        wxTEST_DIALOG(click(IDC_SAVE), ExpectSaveDialog(path), ExpectMessageNaming(path));
    }
    EXPECT_EQ(dialog->History().position(), 3);
}

// "Include children", ticked at Start, has the watch read the selected process with its
// descendants as one, and the log of that watch ends each line with their number. Changed while
// a watch runs, the box changes the next Start only.
TEST_F(SaveTest, ATreeWatchSumsTheDescendantsAndItsLogAloneCountsThem) {
    settings.tree = 1;
    ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
    ScriptedPlatform::Process& child = addWorker(platform, 301);
    child.parentPid = kWorkerPid;
    platform.addProcess(302, "/bin/sh").parentPid = 301;
    addWorker(platform, 400);  // of no tree watched here
    open();
    ASSERT_TRUE(control<wxCheckBox>(IDC_TREE)->GetValue());
    selectRow(kWorkerPid);
    click(IDC_START);
    dialog->OnWatchTick();
    for (ScriptedPlatform::Process* p : {&worker, &child, platform.findProcess(400)}) {
        work(*p, 500'000);
    }
    platform.advance(1000);
    dialog->OnWatchTick();
    const std::pair<int, const char*> summed[] = {
        {IDC_PID, "300"},
        {IDC_CPU_KERNEL_SECONDS, "0.400"},
        {IDC_CPU_USER_SECONDS, "1.000"},
        {IDC_MEM_USAGE, "1,000,000"},
        {IDC_IO_READ, "4,469,134"},
        {IDC_IO_DELTA_READ, "2,000,000"},
    };
    for (const auto& [id, value] : summed) {
        EXPECT_EQ(text(id), value) << "control " << id;
    }

    check(IDC_TREE, false);
    EXPECT_EQ(settings.tree, 0);
    // A new descendant is counted from the cycle after it appeared.
    platform.addProcess(303, "/bin/cc").parentPid = 302;
    dialog->OnWatchTick();
    dialog->OnWatchTick();
    click(IDC_START);
    const SampleRecord* records = dialog->History().records().data();
    ASSERT_EQ(dialog->History().position(), 3);
    EXPECT_EQ(records[0].processCount, 3);
    EXPECT_EQ(records[1].processCount, 3);
    EXPECT_EQ(records[2].processCount, 4);

    const std::string treeLog = folder_.path("tree-log");
    save(treeLog);
    std::string content = test::fileText(treeLog);
    ASSERT_TRUE(content.starts_with(logHead(kWorkerPath, LogColumns::Tree)))
        << content.substr(0, 400);
    std::vector<std::string> lines = split(content, "\r\n");
    ASSERT_EQ(lines.size(), 3U + 3U + 1U) << content.substr(0, 400);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::vector<std::string> cells = split(lines[3 + i], "\t");
        ASSERT_EQ(cells.size(), 32U) << lines[3 + i];
        EXPECT_EQ(cells.back(), std::to_string(records[i].processCount));
    }

    // The next watch reads the process alone; its log has the columns of one process.
    click(IDC_START);
    dialog->OnWatchTick();
    work(worker, 1'000'000);
    dialog->OnWatchTick();
    click(IDC_START);
    EXPECT_EQ(text(IDC_IO_DELTA_READ), "1,000,000");
    ASSERT_EQ(dialog->History().position(), 1);
    EXPECT_EQ(records[0].processCount, 0);
    const std::string oneLog = folder_.path("one-log");
    save(oneLog);
    content = test::fileText(oneLog);
    ASSERT_TRUE(content.starts_with(logHead(kWorkerPath))) << content.substr(0, 400);
    lines = split(content, "\r\n");
    ASSERT_EQ(lines.size(), 3U + 1U + 1U) << content.substr(0, 400);
    EXPECT_EQ(split(lines[3], "\t").size(), 31U) << lines[3];
}

TEST_F(MainDialogTest, GraphQuantitiesTakeTheirGroupsCeilingAndScaleText) {
    // One record whose peak working set is 3,000,000 bytes, whose peak page file is 8,000,000
    // and whose machine figures are those of the latest refresh: 4 GB of memory and 6 GB of page
    // file in use.
    platform.machine.memory->available = 4ULL << 20;
    platform.machine.memory->committed = 6ULL << 20;
    ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
    worker.figures.privatePeak = 8'000'000;
    CTarnelDlg& d = open();
    d.OnMachineRefresh();
    selectRow(kWorkerPid);
    click(IDC_START);
    d.OnWatchTick();
    work(worker, 2'000'000);
    worker.figures.residentPeak = 3'000'000;
    d.OnWatchTick();
    click(IDC_START);

    const struct {
        int item;
        bool kernel;
        double top;
        const char* text;
        bool secondLine;
    } cases[] = {
        {1, true, 5'000'000, "1,000,000 / div", true},   // Memory: peak 3,000,000 rounds up
        {2, true, 10'000'000, "2,000,000 / div", true},  // PageFile: its own group
        {3, true, 2'500'000, "500,000 / div", false},    // IO Read: 2,234,567
        {0, true, 100, "20% / div", true},               // CPU
        {0, false, 100, "20% / div", false},
        {6, true, 100, "20% / div", true},  // Perf.CPU
        {6, false, 100, "20% / div", false},
        {10, false, 5000, "1000MB / div", false},   // Perf.PhyMem: 4096 MB
        {11, false, 10000, "2000MB / div", false},  // Perf.PgaeFile: 6144 MB
        {13, false, 100, "20 / div", false},        // Perf.PgaesOut: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        check(IDC_KERNEL, c.kernel);
        chooseQuantity(c.item);
        EXPECT_EQ(d.Graph().Max(), c.top);
        EXPECT_EQ(text(IDC_GRAPH_SCALE), c.text);
        EXPECT_EQ(d.Graph().MainSeries(), d.History().mainSeries().data());
        EXPECT_EQ(d.Graph().SubSeries() != nullptr, c.secondLine);
    }
}

// Scale texts of many digits, as gigabytes and terabytes read give them, show whole on the
// label's one line, however often the scale changes.
TEST_F(MainDialogTest, ScaleTextShowsWholeOnOneLine) {
    ScriptedPlatform::Process& worker = addWorker(platform, kWorkerPid);
    CTarnelDlg& d = open();
    d.Show();
    auto& label = *dialog->ControlAs<wxStaticText>(IDC_GRAPH_SCALE);
    GtkWidget* shown = label.GetHandle();
    ASSERT_TRUE(waitUntil([&] { return gtk_widget_get_allocated_width(shown) > 1; }));
    selectRow(kWorkerPid);
    click(IDC_START);
    d.OnWatchTick();
    chooseQuantity(3);  // IO Read

    const struct {
        std::uint64_t read;
        const char* text;
    } cases[] = {
        {2'000'000'000, "500,000,000 / div"},
        {40'000'000, "500,000,000 / div"},  // the scale never shrinks during a watch
        {9'000'000'000'000, "2,000,000,000,000 / div"},
    };
    for (const auto& c : cases) {
        worker.figures.readBytes = c.read;
        d.OnWatchTick();
        ASSERT_EQ(text(IDC_GRAPH_SCALE), c.text);
        PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(shown));
        int width = 0;
        pango_layout_get_pixel_size(layout, &width, nullptr);
        EXPECT_EQ(pango_layout_get_line_count(layout), 1) << c.text;
        EXPECT_LE(width, gtk_widget_get_allocated_width(shown)) << c.text;
    }
}

// The list keeps its cap and says so in its frame's label; the File-mode search sees past it.
TEST_F(MainDialogTest, AboveAThousandProcessesTheListSaysItHidesSomeAndFileModeFindsThemAll) {
    for (std::uint32_t pid = 100; pid < 1300; ++pid) {
        platform.addProcess(pid, "/usr/bin/worker" + std::to_string(pid));
    }
    CTarnelDlg& d = open();
    EXPECT_EQ(text(IDC_TARGET_FRAME), "Only the first 1,000 of 1,200 processes are listed");
    click(IDC_LIST_UPDATE);
    EXPECT_EQ(d.ProcessList().rowCount(), 1000);
    EXPECT_EQ(listedRows(), 1000u);
    EXPECT_EQ(d.ProcessList().rowPid(999), 1099U);
    EXPECT_EQ(platform.openHandles(), 0);

    chooseRadio(IDC_MODE_FILE);
    typePath("/usr/bin/worker1250");
    click(IDC_START);
    d.OnWatchTick();
    EXPECT_EQ(text(IDC_PID), "1250");
    click(IDC_START);

    for (std::uint32_t pid = 1100; pid < 1300; ++pid) {
        platform.removeProcess(pid);
    }
    click(IDC_LIST_UPDATE);
    EXPECT_EQ(text(IDC_TARGET_FRAME), "");
}

// Quit, Enter, the close box, the tray menu's Exit and the Escape key end the run (Escape as Quit,
// the dialog having no Cancel button); meanwhile the dialog answers as usual.
TEST_F(MainDialogTest, QuitEnterTheCloseBoxTheTrayMenusExitAndEscapeEndTheRun) {
    const auto key = [](int code) {
        return [code](CTarnelDlg& d) {
            wxKeyEvent press(wxEVT_CHAR_HOOK);
            press.m_keyCode = code;
            press.SetEventObject(&d);
            d.GetEventHandler()->ProcessEvent(press);
        };
    };
    const struct {
        const char* name;
        std::function<void(CTarnelDlg&)> end;
    } endings[] = {
        {"Quit", [this](CTarnelDlg&) { click(IDOK); }},
        {"close box", [](CTarnelDlg& d) { d.Close(); }},
        {"tray Exit",
         [](CTarnelDlg& d) {
             wxCommandEvent exit(wxEVT_MENU, ui::CommandId(ID_TRAY_EXIT));
             d.GetEventHandler()->ProcessEvent(exit);
         }},
        {"Escape", key(WXK_ESCAPE)},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        CTarnelDlg& d = open();
        bool ran = false;
        bool leftRunning = false;
        d.CallAfter([&] {
            ran = true;
            EXPECT_TRUE(d.IsShown());
            EXPECT_FALSE(d.IsModal());
            wxTEST_DIALOG(click(IDC_START), ExpectMessageBox("Process Not Selected."));
            d.OnMachineRefresh();
            ending.end(d);
            // Should the dialog go on, the test fails instead of waiting for a person.
            d.CallAfter([&] {
                if (d.IsShown()) {
                    leftRunning = true;
                    click(IDOK);
                }
            });
        });
        EXPECT_EQ(d.Run(), IDOK);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(leftRunning);
        EXPECT_FALSE(d.IsShown());
    }
}

}  // namespace
}  // namespace tarnel::test
