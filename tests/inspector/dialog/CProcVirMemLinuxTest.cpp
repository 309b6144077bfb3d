// The inspector dialog over the Linux platform, on a child process whose regions and allocations
// the test makes, checked against the child's own answers and /proc read directly.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>
#include <wx/dataview.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "inspector/core/HexText.h"
#include "inspector/dialog/CProcVirMem.h"
#include "platform/linux/LinuxPlatform.h"
#include "res/Resource.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/ListRows.h"
#include "tests/support/wx/WaitUntil.h"

namespace tarnel {
namespace {

// Above 4 GB and clear of where the kernel places the child's own mappings.
constexpr std::uint64_t kBlock = 0x3F0000000000;
// 64 KiB above kBlock, where SetUp asks the child for a page with no access.
constexpr std::uint64_t kNoAccessBlock = kBlock + 0x10000;

// The start of each line of /proc/PID/maps, and the main heap's.
struct Maps {
    // The start address of each line except [vsyscall].
    std::vector<std::uint64_t> starts;
    // The start of the [heap] line; empty when the child has none.
    std::optional<std::uint64_t> heap;
};

Maps readMaps(pid_t pid) {
    Maps maps;
    std::istringstream lines(test::fileText("/proc/" + std::to_string(pid) + "/maps"));
    std::string line;
    while (std::getline(lines, line)) {
        // On x86-64 [vsyscall] lies above user space, past the map's closing row, so no row can
        // start there.
        if (line.ends_with("[vsyscall]")) {
            continue;
        }
        // The start is the hex text before '-', which has no 0x prefix; stoull in base 16 reads
        // it.
        const std::uint64_t start = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
        maps.starts.push_back(start);
        if (line.ends_with("[heap]")) {
            maps.heap = start;
        }
    }
    return maps;
}

// Where a widget's point lies in its window.
int windowX(GtkWidget* widget, int x) {
    // Translated into the toplevel's coordinates so that points of the label and the edit compare
    // in one space; y is dropped.
    int shownX = 0;
    int shownY = 0;
    gtk_widget_translate_coordinates(widget, gtk_widget_get_toplevel(widget), x, 0, &shownX,
                                     &shownY);
    return shownX;
}

// The left edge of the character at `index` of a label as drawn, in its window.
int labelCharX(const wxStaticText& label, std::size_t index) {
    GtkWidget* widget = label.GetHandle();
    int x = 0;
    int y = 0;
    // The offsets include the allocation's x, which is taken off below. Pango positions are in
    // Pango units and are divided by PANGO_SCALE to get pixels.
    gtk_label_get_layout_offsets(GTK_LABEL(widget), &x, &y);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    PangoRectangle at;
    pango_layout_index_to_pos(gtk_label_get_layout(GTK_LABEL(widget)), static_cast<int>(index),
                              &at);
    return windowX(widget, x - a.x + at.x / PANGO_SCALE);
}

// The rectangle of character `offset` of line `line` of a multi-line edit as laid out.
GdkRectangle editCharRect(wxTextCtrl& edit, int line, int offset) {
    auto* view = GTK_TEXT_VIEW(edit.GetConnectWidget());
    GtkTextIter at;
    // Line and offset count from 0, and the rectangle comes back in buffer coordinates.
    gtk_text_buffer_get_iter_at_line_offset(gtk_text_view_get_buffer(view), &at, line, offset);
    GdkRectangle r;
    gtk_text_view_get_iter_location(view, &at, &r);
    return r;
}

// The left edge of that character as drawn, in the edit's window.
int editCharX(wxTextCtrl& edit, int line, int offset) {
    auto* view = GTK_TEXT_VIEW(edit.GetConnectWidget());
    int x = 0;
    int y = 0;
    // From buffer coordinates into the view's widget window, then through windowX into the
    // toplevel.
    gtk_text_view_buffer_to_window_coords(view, GTK_TEXT_WINDOW_WIDGET,
                                          editCharRect(edit, line, offset).x, 0, &x, &y);
    return windowX(GTK_WIDGET(view), x);
}

// The lines as the edit shows them, a wrapped line counting once for each of its parts; the empty
// line after the last line end not counted.
int shownLines(wxTextCtrl& edit) {
    auto* view = GTK_TEXT_VIEW(edit.GetConnectWidget());
    GtkTextIter at;
    gtk_text_buffer_get_start_iter(gtk_text_view_get_buffer(view), &at);
    // Starts at 1 for the display line at the buffer's start, and each successful forward step
    // adds one. An unwrapped 512-line dump gives 512.
    int lines = 1;
    while (gtk_text_view_forward_display_line(view, &at)) {
        ++lines;
    }
    return lines;
}

void waitForTheNextClockTick() {
    // Process start times count _SC_CLK_TCK ticks per second since boot. This polls CLOCK_BOOTTIME
    // every millisecond until its tick count changes. At 100 ticks a second, one tick is
    // 1000000000 / 100 = 10000000 ns.
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const auto tick = [ticksPerSecond] {
        timespec now{};
        clock_gettime(CLOCK_BOOTTIME, &now);
        return now.tv_sec * ticksPerSecond + now.tv_nsec / (1000000000L / ticksPerSecond);
    };
    const long start = tick();
    while (tick() == start) {
        const timespec pause{0, 1000000};
        nanosleep(&pause, nullptr);
    }
}

class InspectorLinuxTest : public ::testing::Test {
  protected:
    // The child must have started, else the test stops here. Before each test it maps 8192
    // readable and writable bytes at kBlock and one no-access page at kNoAccessBlock.
    void SetUp() override {
        ASSERT_TRUE(child_);
        ASSERT_EQ(child_->ask("map 0x3f0000000000 8192 rw 65"), "ok");
        ASSERT_EQ(child_->ask("map 0x3f0000010000 4096 none 0"), "ok");
    }

    // Assigning dialog_ destroys any earlier dialog. The new one is given the pid, the name
    // tarnel_test_child and the start time, and is shown.
    CProcVirMem& open(std::uint32_t pid, std::int64_t created = 0) {
        dialog_ = std::make_unique<CProcVirMem>(platform_);
        dialog_->SetProcess(pid, "tarnel_test_child", created);
        dialog_->Show();
        return *dialog_;
    }
    CProcVirMem& openChild() { return open(static_cast<std::uint32_t>(child_->pid())); }

    wxDataViewCtrl& map() const { return *dialog_->ControlAs<wxDataViewCtrl>(res::IDC_MAP); }
    wxDataViewCtrl& entries() const {
        return *dialog_->ControlAs<wxDataViewCtrl>(res::IDC_HEAP_ENTRIES);
    }
    wxDataViewCtrl& heapIds() const {
        return *dialog_->ControlAs<wxDataViewCtrl>(res::IDC_HEAP_IDS);
    }

    // The map row whose Address cell names `address`; -1 when none does.
    long mapRowAt(std::uint64_t address) const {
        // Column 1 is Address, compared in hexText's form.
        for (long r = 0; r < test::rowCount(map()); ++r) {
            if (test::cellText(map(), r, 1) == hexText(address)) {
                return r;
            }
        }
        return -1;
    }
    std::vector<std::string> row(long r) const {
        std::vector<std::string> cells;
        for (int c = 0; c < static_cast<int>(map().GetColumnCount()); ++c) {
            cells.push_back(test::cellText(map(), r, c));
        }
        return cells;
    }
    // Sends the Save button's click straight to the dialog.
    void pressMapSave() {
        wxCommandEvent click(wxEVT_BUTTON, res::IDC_MAP_SAVE);
        dialog_->ProcessWindowEvent(click);
    }
    void selectHeapId(const std::string& line) {
        // Each heap identifier row holds one cell. A failed ASSERT returns from this helper only,
        // and the calling test goes on.
        const auto lines = test::rowTexts(heapIds());
        const auto found = std::find(lines.begin(), lines.end(), std::vector<std::string>{line});
        ASSERT_NE(found, lines.end()) << line;
        test::clickRow(heapIds(), found - lines.begin());
    }

    // As the process list reads it.
    std::optional<std::int64_t> startTime(pid_t pid) {
        // Opens the process for reading through the platform; nullopt when it cannot be opened.
        const ProcessOpening opening =
            platform_.openProcess(static_cast<std::uint32_t>(pid), ProcessUse::Read);
        if (!opening.process) {
            return std::nullopt;
        }
        return opening.process.startTime();
    }

    // Members are destroyed in reverse order, so the dialog goes before the child and the platform
    // it uses.
    LinuxPlatform platform_;
    // Started when the fixture is built; SetUp fails the test when it did not start.
    std::optional<test::TestChild> child_ = test::TestChild::start();
    std::unique_ptr<CProcVirMem> dialog_;
};

TEST_F(InspectorLinuxTest, MapCoversTheChildsAddressSpaceAndShowsItsRegions) {
    // Read directly from /proc, to check the dialog against.
    const Maps maps = readMaps(child_->pid());
    openChild();
    // Rows follow each other without a gap, and every mapping starts one.
    std::vector<std::uint64_t> addresses;
    // Every row but the last, the closing row, whose Size is empty, must end where the next
    // begins.
    for (long r = 0; r + 1 < test::rowCount(map()); ++r) {
        const auto cells = row(r);
        const std::uint64_t address = *readHexText(cells[1]);
        EXPECT_EQ(address + *readHexText(cells[2]), *readHexText(row(r + 1)[1])) << r;
        addresses.push_back(address);
    }
    for (const std::uint64_t start : maps.starts) {
        EXPECT_NE(std::find(addresses.begin(), addresses.end(), start), addresses.end())
            << hexText(start);
    }
    // Column 4 is Protect.
    EXPECT_EQ(row(test::rowCount(map()) - 1)[4], "Not Permit");

    ASSERT_NE(mapRowAt(kBlock), -1);
    const auto block = row(mapRowAt(kBlock));
    // Column 0, the row's number, is left out.
    EXPECT_EQ(std::vector<std::string>(block.begin() + 1, block.end()),
              (std::vector<std::string>{"0x3F0000000000", "0x00002000", "Commit", "Read & Write",
                                        "Private", ""}));
    ASSERT_NE(mapRowAt(kNoAccessBlock), -1);
    // Column 3 is State.
    EXPECT_EQ(row(mapRowAt(kNoAccessBlock))[3], "Reserve");

    const auto modules = test::rowTexts(*dialog_->ControlAs<wxDataViewCtrl>(res::IDC_MODULE_LIST));
    EXPECT_NE(
        std::find(modules.begin(), modules.end(), std::vector<std::string>{TARNEL_TEST_CHILD_PATH}),
        modules.end());
}

TEST_F(InspectorLinuxTest, SelectedRegionShowsTheChildsBytes) {
    openChild();
    const auto& dump = *dialog_->ControlAs<wxTextCtrl>(res::IDC_DUMP);
    test::clickRow(map(), mapRowAt(kBlock));
    const std::string text = dump.GetValue().utf8_string();
    EXPECT_TRUE(
        text.starts_with("0x3F0000000000: 41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F "
                         "50   ABCDEFGHIJKLMNOP\r\n"))
        << text.substr(0, 100);
    // The dump shows 16 bytes per line, so 8192 bytes give 512 line ends.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 8192 / 16);
}

// A dump above 4 GB: its labels take twelve digits, and each line still shows whole on one line,
// under a header whose columns stand over the dump's own.
TEST_F(InspectorLinuxTest, DumpLinesShowWholeUnderTheirHeader) {
    openChild();
    auto& edit = *dialog_->ControlAs<wxTextCtrl>(res::IDC_DUMP);
    auto& header = *dialog_->ControlAs<wxStaticText>(res::IDC_DUMP_HEADER);
    test::clickRow(map(), mapRowAt(kBlock));
    GtkWidget* view = edit.GetConnectWidget();
    // Positions are measured only once both widgets are laid out; a width of 1 or less means not
    // yet.
    ASSERT_TRUE(test::waitUntil([&] {
        return gtk_widget_get_allocated_width(view) > 1 &&
               gtk_widget_get_allocated_width(header.GetHandle()) > 1;
    }));
    const std::string text = edit.GetValue().utf8_string();
    const std::string line = text.substr(0, text.find('\r'));
    // "0x" and twelve hex digits make fourteen characters before ": ", as kBlock lies above 4 GB.
    ASSERT_EQ(line.find(": "), 14u) << line;

    const std::string head = header.GetLabel().utf8_string();
    ASSERT_EQ(head.size(), line.size());
    EXPECT_EQ(pango_layout_get_line_count(gtk_label_get_layout(GTK_LABEL(header.GetHandle()))), 1);
    const int advance = editCharRect(edit, 0, 1).x - editCharRect(edit, 0, 0).x;
    for (const char* column : {"+0", "+8", "+F", "0123456789ABCDEF"}) {
        const std::size_t at = head.find(column);
        EXPECT_LE(std::abs(labelCharX(header, at) - editCharX(edit, 0, static_cast<int>(at))),
                  advance / 4)
            << column;
    }

    EXPECT_EQ(shownLines(edit), 8192 / 16);
    GdkRectangle visible;
    gtk_text_view_get_visible_rect(GTK_TEXT_VIEW(view), &visible);
    const GdkRectangle last = editCharRect(edit, 0, static_cast<int>(line.size()) - 1);
    EXPECT_LE(last.x + last.width, visible.x + visible.width);
}

TEST_F(InspectorLinuxTest, MainHeapListsTheChildsBlockWithinTheEntryLimit) {
    // The child mallocs 100 bytes and answers with the address in hex.
    const std::string answer = child_->ask("malloc 100");
    const std::uint64_t block = *readHexText(answer);
    const Maps maps = readMaps(child_->pid());
    ASSERT_TRUE(maps.heap);
    openChild();
    auto& limit = *dialog_->ControlAs<wxSpinCtrl>(res::IDC_ENTRY_LIMIT);

    limit.SetValue(30000);
    selectHeapId(hexText(*maps.heap));
    const long rows = test::rowCount(entries());
    bool holdsBlock = false;
    for (long r = 0; r < rows; ++r) {
        const std::uint64_t address = *readHexText(test::cellText(entries(), r, 1));
        const std::uint64_t size = *readHexText(test::cellText(entries(), r, 2));
        // The block must fall in some entry's half-open range [address, address + size).
        holdsBlock = holdsBlock || (address <= block && block < address + size);
    }
    EXPECT_TRUE(holdsBlock) << answer << " in " << rows << " entries";

    limit.SetValue(0);
    selectHeapId(hexText(*maps.heap));
    // With a limit of 0, a single row is left.
    EXPECT_EQ(test::rowCount(entries()), 1);
}

// An entry names the block as the program has it: a dump from its address starts with the
// block's own first byte, not with the allocator's header before it.
TEST_F(InspectorLinuxTest, HeapEntryIsTheBlockMallocGave) {
    // The child makes a 100-byte block and answers with its address in hex. Then it gives its
    // usable size in decimal, which stoull reads in base 10.
    const std::uint64_t block = *readHexText(child_->ask("block 100 65"));
    const std::string usable = child_->ask("usable " + hexText(block));
    const Maps maps = readMaps(child_->pid());
    ASSERT_TRUE(maps.heap);
    openChild();
    dialog_->ControlAs<wxSpinCtrl>(res::IDC_ENTRY_LIMIT)->SetValue(30000);
    selectHeapId(hexText(*maps.heap));

    long found = -1;
    for (long r = 0; r < test::rowCount(entries()); ++r) {
        if (test::cellText(entries(), r, 1) == hexText(block)) {
            found = r;
        }
    }
    ASSERT_NE(found, -1) << hexText(block);
    // The Size cell shows the usable size, not the 100 bytes asked for.
    EXPECT_EQ(test::cellText(entries(), found, 2), hexText(std::stoull(usable)));
    test::clickRow(entries(), found);
    const std::string dump =
        dialog_->ControlAs<wxTextCtrl>(res::IDC_DUMP)->GetValue().utf8_string();
    EXPECT_TRUE(dump.starts_with(hexText(block) +
                                 ": 41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50   "
                                 "ABCDEFGHIJKLMNOP\r\n"))
        << dump.substr(0, 100);
}

TEST_F(InspectorLinuxTest, MapSaveWritesEveryRowOfTheChild) {
    openChild();
    test::TempTree dir;
    const std::string path = dir.path("child map");
    wxTEST_DIALOG(pressMapSave(), test::ExpectFileDialog(path));
    const std::string text = test::fileText(path);
    std::istringstream lines(text);
    std::string line;
    // Lines end in CR LF; getline stops at LF and leaves the CR.
    std::getline(lines, line);
    EXPECT_EQ(line, "Process\ttarnel_test_child\r");
    std::getline(lines, line);
    EXPECT_EQ(line, "\r");
    long saved = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        // Rows are saved in the map's shown order, so line N holds number N and the address of the
        // map's row N - 1.
        EXPECT_TRUE(line.starts_with(std::to_string(saved + 1) + "\t" +
                                     test::cellText(map(), saved, 1) + "\t"))
            << line;
        ++saved;
    }
    EXPECT_EQ(saved, test::rowCount(map()));
}

TEST_F(InspectorLinuxTest, GoneProcessIsNotFound) {
    const auto pid = static_cast<std::uint32_t>(child_->pid());
    // Once reaped, the pid names no process, so the dialog shows the Caution box and leaves the
    // map empty.
    child_->reap();
    wxTEST_DIALOG(open(pid), test::ExpectMessageBox("Process Not Found.\n", wxID_OK, "Caution"));
    EXPECT_EQ(test::rowCount(map()), 0);
}

// Ended but not yet reaped: nothing of it is left to show, not even a row that says so.
TEST_F(InspectorLinuxTest, AnEndedProcessNotYetReapedIsNotFound) {
    const auto pid = static_cast<std::uint32_t>(child_->pid());
    // The child ends but stays unreaped, so its /proc entry remains.
    ASSERT_TRUE(child_->exitAsZombie());
    wxTEST_DIALOG(open(pid), test::ExpectMessageBox("Process Not Found.\n", wxID_OK, "Caution"));
    EXPECT_EQ(test::rowCount(map()), 0);
}

// The listed child ends and a new one gets its identifier: the row's start time tells them apart.
TEST_F(InspectorLinuxTest, ANewProcessUnderTheListedIdentifierIsNotFound) {
    const pid_t pid = child_->pid();
    // The start time as the process list reads it, standing for the row that was listed.
    const std::optional<std::int64_t> listed = startTime(pid);
    ASSERT_TRUE(listed);
    child_->reap();
    // Start times count clock ticks: the new process must start in a later one to differ.
    waitForTheNextClockTick();
    std::optional<test::TestChild> next = test::TestChild::startWithPid(pid);
    if (!next) {
        GTEST_SKIP() << "giving a new process a chosen identifier needs root";
    }
    const auto id = static_cast<std::uint32_t>(pid);
    // The old start time no longer matches, so the new process is not found; opening with its own
    // start time shows rows.
    wxTEST_DIALOG(open(id, *listed),
                  test::ExpectMessageBox("Process Not Found.\n", wxID_OK, "Caution"));
    EXPECT_EQ(test::rowCount(map()), 0);

    const std::optional<std::int64_t> now = startTime(pid);
    ASSERT_TRUE(now);
    open(id, *now);
    EXPECT_GT(test::rowCount(map()), 0);
}

TEST_F(InspectorLinuxTest, OwnHeapsAreNotAvailable) {
    open(static_cast<std::uint32_t>(::getpid()));
    EXPECT_GT(test::rowCount(map()), 0);
    // Heap entries of the test's own process give one row: 0 and Not Available.
    dialog_->ShowHeapEntries(static_cast<std::uint32_t>(::getpid()), 0);
    ASSERT_EQ(test::rowCount(entries()), 1);
    EXPECT_EQ(test::cellText(entries(), 0, 0), "0");
    EXPECT_EQ(test::cellText(entries(), 0, 1), "Not Available.");
}

}  // namespace
}  // namespace tarnel
