// The inspector dialog over the scripted platform: a process whose address space, modules, heaps
// and readable bytes are known exactly.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/dataview.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "inspector/dialog/CProcVirMem.h"
#include "platform/scripted/ScriptedPlatform.h"
#include "res/Resource.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/PlatformRecords.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/ListGeometry.h"
#include "tests/support/wx/ListRows.h"
#include "tests/support/wx/WaitUntil.h"

namespace tarnel {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Identifier under which the fixture registers its process; tests that open any other identifier
// expect "Process Not Found."
constexpr std::uint32_t kPid = 4242;
// A heap above 4 GB, and one below it whose identifier has fewer digits.
constexpr std::uint64_t kHeap = 0x7F0000000000;
// A heap with no blocks. Listed by value it comes first, since 0x90000000 < 0x7F0000000000, so
// heap-id row 0 selects it and lists no entries.
constexpr std::uint64_t kLowHeap = 0x90000000;
// Byte i of the heap's readable bytes is kHeapSeed + i, kept to its low 8 bits. So the block at
// kHeap + 0x30 begins with 0x30 + 0x30 = 0x60, and the heap itself begins with "0123...".
constexpr std::uint8_t kHeapSeed = 0x30;

// Every column has taken the width it was given (the last one also what is left of the list's
// width), and the row's right edge lies within the width the list shows its rows in.
bool columnsLaidOut(wxDataViewCtrl& list) {
    // Index of the final column; the list is expected to have at least one.
    const unsigned last = list.GetColumnCount() - 1;
    for (unsigned c = 0; c <= last; ++c) {
        auto* column = GTK_TREE_VIEW_COLUMN(list.GetColumn(c)->GetGtkHandle());
        const int width = gtk_tree_view_column_get_width(column);
        const int given = gtk_tree_view_column_get_fixed_width(column);
        // The final column also absorbs whatever width the list has left, so it may be wider than
        // its fixed width but never narrower. Every other column must match its fixed width
        // exactly.
        if (c == last ? width < given : width != given) {
            return false;
        }
    }
    return true;
}
// Pixels by which the last column's right edge passes the width the tree view shows. A result of
// zero or less means the whole row fits without sideways scrolling.
int rowOverflow(wxDataViewCtrl& list) {
    auto* view = GTK_TREE_VIEW(list.GtkGetTreeView());
    GdkRectangle visible;
    // Only the visible rectangle's width is used; its offsets do not enter the result.
    gtk_tree_view_get_visible_rect(view, &visible);
    auto* last = GTK_TREE_VIEW_COLUMN(list.GetColumn(list.GetColumnCount() - 1)->GetGtkHandle());
    return gtk_tree_view_column_get_x_offset(last) + gtk_tree_view_column_get_width(last) -
           visible.width;
}

class InspectorTest : public ::testing::Test {
  protected:
    // Registers the target's mappings. The gaps between them become Free rows in the map: 0 to
    // 0x10000, 0x100000000 to kHeap, and from kHeap + 0x23000 to the closing row.
    InspectorTest() {
        ScriptedPlatform::Process& p = platform_.addProcess(kPid, "/opt/t/target.bin");
        // The "---p" range from 0x12000 to 4 GB contains kLowHeap, which is why the map expects
        // its row to carry "ID2".
        p.mappings = {
            test::mapping(0x10000, 0x11000, "r--p", Backing::ElfFile, "/opt/t/target.bin", 1),
            test::mapping(0x11000, 0x12000, "r-xp", Backing::ElfFile, "/opt/t/target.bin", 1,
                          0x1000),
            test::mapping(0x12000, 0x100000000, "---p"),
            test::mapping(kHeap, kHeap + 0x21000, "rw-p", Backing::Heap, "[heap]"),
            test::mapping(kHeap + 0x21000, kHeap + 0x22000, "rw-p", Backing::File, "/opt/t/data",
                          2),
            test::mapping(kHeap + 0x22000, kHeap + 0x23000, "---p"),
        };
        // Blocks given a third argument of true show their star in the entry list's fifth column
        // instead of the fourth, as the expected entry rows show.
        p.heaps = {
            {kHeap,
             {test::heapBlock(kHeap + 0x10, 0x20), test::heapBlock(kHeap + 0x30, 0x40, true),
              test::heapBlock(kHeap + 0x70, 0x100), test::heapBlock(kHeap + 0x170, 0x20, true),
              test::heapBlock(kHeap + 0x190, 0x30)}},
            {kLowHeap, {}},
        };
        // Twenty letters are readable at 0x10000. The dump prints them as one line of 16 bytes and
        // one of 4, which makes the two lines its test expects.
        const std::string letters = "ABCDEFGHIJKLMNOPQRST";
        p.readable[0x10000] = std::vector<std::uint8_t>(letters.begin(), letters.end());
        // 0x10000 readable heap bytes, while the heap region spans 0x21000. The dump therefore
        // stops at 64 kB after 0x10000 / 16 = 4096 lines and ends with its clipping note.
        std::vector<std::uint8_t>& heapBytes = p.readable[kHeap];
        heapBytes.resize(0x10000);
        for (std::size_t i = 0; i < heapBytes.size(); ++i) {
            heapBytes[i] = static_cast<std::uint8_t>(kHeapSeed + i);
        }
    }

    // Replaces any earlier dialog with a new one. The created argument must equal the process's
    // start time for the process to be found; 0 is what the tests pass for the fixture's process.
    CProcVirMem& open(std::uint32_t pid = kPid, std::int64_t created = 0) {
        dialog_ = std::make_unique<CProcVirMem>(platform_);
        dialog_->SetProcess(pid, "target.bin", created);
        dialog_->Show();  // initialises the dialog, which loads the map
        return *dialog_;
    }

    template <class T>
    T& control(int id) const {
        // Looks the control up by resource id; a missing control is reported with its id.
        T* c = dialog_->ControlAs<T>(id);
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    wxDataViewCtrl& map() const { return control<wxDataViewCtrl>(res::IDC_MAP); }
    wxDataViewCtrl& entries() const { return control<wxDataViewCtrl>(res::IDC_HEAP_ENTRIES); }
    wxDataViewCtrl& heapIds() const { return control<wxDataViewCtrl>(res::IDC_HEAP_IDS); }
    wxDataViewCtrl& modules() const { return control<wxDataViewCtrl>(res::IDC_MODULE_LIST); }
    std::string dump() const { return control<wxTextCtrl>(res::IDC_DUMP).GetValue().utf8_string(); }
    std::string header() const {
        return control<wxStaticText>(res::IDC_DUMP_HEADER).GetLabel().utf8_string();
    }

    static Rows rows(const wxDataViewCtrl& list) { return test::rowTexts(list); }
    // Each row must have more than c cells.
    static std::vector<std::string> column(const wxDataViewCtrl& list, int c) {
        std::vector<std::string> texts;
        for (const auto& row : rows(list)) {
            texts.push_back(row[static_cast<std::size_t>(c)]);
        }
        return texts;
    }
    static std::vector<std::string> lines(const wxDataViewCtrl& list) { return column(list, 0); }

    // Clicks the row so that the dialog's selection handling runs as it would for a user.
    static void select(wxDataViewCtrl& list, long row) { test::clickRow(list, row); }
    void selectHeapId(int line) { select(heapIds(), line); }
    // Sends the event a heading click produces, so the dialog's sort handling runs without a real
    // pointer click.
    void clickColumn(int c) {
        wxDataViewEvent click(wxEVT_DATAVIEW_COLUMN_SORTED, &map(),
                              map().GetColumn(static_cast<unsigned>(c)));
        map().ProcessWindowEvent(click);
    }
    // Dispatches the button event through the button itself, so whatever handler the dialog bound
    // for that id runs.
    void press(int id) {
        auto& button = control<wxButton>(id);
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(&button);
        button.ProcessWindowEvent(click);
    }

    // Declared before dialog_, so it is destroyed after it. The dialog is built on this platform
    // and is always gone first.
    ScriptedPlatform platform_;
    std::unique_ptr<CProcVirMem> dialog_;
};

// Every text of the map and the heap-entry list shows whole: 64-bit addresses whose digits are wide
// in a proportional font, a long module name, row numbers past 9,999, the widest protection, and
// each heading with its sort arrow; and the whole row shows without scrolling sideways.
TEST_F(InspectorTest, EveryHeadingAndCellShowsWholeWithinTheListsWidth) {
    // A second process, built so every column's widest text is long enough to overflow a narrow
    // column.
    constexpr std::uint32_t kLinuxPid = 77;
    constexpr std::uint64_t kLib = 0x7FDDDDDDD000;
    ScriptedPlatform::Process& p = platform_.addProcess(kLinuxPid, "/usr/bin/target");
    std::uint64_t at = 0x10000;
    // 10050 one-page regions give row numbers past 9,999. They alternate "r--p" and "rwxp", the
    // latter being the widest protection text.
    for (int i = 0; i < 10050; ++i) {
        p.mappings.push_back(test::mapping(at, at + 0x1000, i % 2 == 0 ? "r--p" : "rwxp"));
        at += 0x1000;
    }
    p.mappings.push_back(test::mapping(kLib, kLib + 0x2000, "r--p", Backing::ElfFile,
                                       "/lib/ld-linux-x86-64.so.2", 5));
    // A size made of many D digits, which are wide in a proportional font.
    p.mappings.push_back(test::mapping(kLib + 0x2000, kLib + 0x2000 + 0xDDDDDDDD000, "---p"));
    p.heaps = {{0x10000,
                {test::heapBlock(0x7DDDDDDDDDD0, 0xDDDDDDD0),
                 test::heapBlock(0x7DDDDDDDDDE0, 0x20, true)}}};
    open(kLinuxPid);
    // The map is filled over several idle passes, so the test waits for the walk to end before
    // measuring.
    ASSERT_TRUE(test::waitUntil([this] { return !dialog_->Walking(); }));
    select(map(), 1);  // the heap's region: lists its entries

    for (wxDataViewCtrl* list : {&map(), &entries()}) {
        ASSERT_GT(test::rowCount(*list), 0);
        const unsigned columns = list->GetColumnCount();
        // Columns have no width until the list has been laid out once.
        ASSERT_TRUE(test::waitUntil([&] { return list->GetColumn(0)->GetWidth() > 0; }));
        for (unsigned c = 0; c < columns; ++c) {
            // Every row's cell gives its text the same room.
            std::set<std::string> texts;
            for (const auto& row : rows(*list)) {
                texts.insert(row[c]);
            }
            for (const std::string& text : texts) {
                EXPECT_LE(test::cellOverflow(*list, c, 0, wxString::FromUTF8(text)), 0)
                    << "column " << c << ": " << text;
            }
            // The map's heading as a click on it shows it, with its arrow.
            if (list == &map()) {
                clickColumn(static_cast<int>(c));
                // Lets the toolkit draw the sort arrow before the heading is measured.
                wxTheApp->Yield(true);
            }
            EXPECT_LE(test::headingOverflow(*list, c), 0) << list->GetColumn(c)->GetTitle();
            // Sorting may lay the columns out again, so the row is measured only after every
            // column has settled.
            ASSERT_TRUE(test::waitUntil([&] { return columnsLaidOut(*list); }));
            EXPECT_LE(rowOverflow(*list), 0) << list->GetColumn(c)->GetTitle();
        }
    }
}

TEST_F(InspectorTest, MapListsEveryRegionInWalkOrderWithModulesAndHeaps) {
    open();
    // Sizes are end minus start. For example, 0x100000000 − 0x12000 = 0xFFFEE000, and
    // 0x7FFFFFFFF000 − 0x7F0000023000 = 0xFFFFFDC000. Sizes below 4 GB are padded to eight digits,
    // and the closing row has no size.
    const Rows expected = {
        {"1", "0x00000000", "0x00010000", "Free", "", "", ""},
        {"2", "0x00010000", "0x00001000", "Commit", "Read Only", "target.bin", ""},
        {"3", "0x00011000", "0x00001000", "Commit", "Execute & Read", "target.bin", ""},
        {"4", "0x00012000", "0xFFFEE000", "Reserve", "", "Private", "ID2"},
        {"5", "0x100000000", "0x7EFF00000000", "Free", "", "", ""},
        {"6", "0x7F0000000000", "0x00021000", "Commit", "Read & Write", "Private", "ID1"},
        {"7", "0x7F0000021000", "0x00001000", "Commit", "Write Copy", "Map", ""},
        {"8", "0x7F0000022000", "0x00001000", "Reserve", "", "Private", ""},
        {"9", "0x7F0000023000", "0xFFFFFDC000", "Free", "", "", ""},
        {"10", "0x7FFFFFFFF000", "", "", "Not Permit", "", ""},
    };
    EXPECT_EQ(rows(map()), expected);
    EXPECT_EQ(lines(modules()), std::vector<std::string>{"/opt/t/target.bin"});
    // By value: as text the longer identifier would come first.
    EXPECT_EQ(lines(heapIds()), (std::vector<std::string>{"0x90000000", "0x7F0000000000"}));
    // Every handle opened while loading the map has been closed again.
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(InspectorTest, HeapsThatCannotBeReadLeaveTheHeapCellsEmpty) {
    // Reading the heap records fails, but the map, the module names and the module list still
    // load.
    platform_.findProcess(kPid)->heapsFail = true;
    open();
    // The heap column is empty in all ten rows.
    EXPECT_EQ(column(map(), 6), std::vector<std::string>(10, ""));
    EXPECT_EQ(column(map(), 5)[1], "target.bin");
    EXPECT_EQ(test::rowCount(modules()), 1);
    EXPECT_EQ(test::rowCount(heapIds()), 0);
}

struct RowDump {
    long row;
    // start holds the dump's expected prefix, lines its newline count, and clipped whether it ends
    // with the 64 kB note.
    std::string start;  // the dump's first characters; the whole dump when it is short
    std::size_t lines;
    bool clipped;
};

TEST_F(InspectorTest, SelectedRowShowsItsRegionsDump) {
    open();
    // Rows are zero-based. Row 1 is 0x10000, row 5 is kHeap, row 2 is the executable page with no
    // readable bytes, and row 6 is the file page after the heap.
    const RowDump cases[] = {
        // Only the first 20 bytes can be read: two lines.
        {1, "0x00010000: 41 42 43 44 45 46 47 48 - 49 4A 4B 4C 4D 4E 4F 50   ABCDEFGHIJKLMNOP\r\n",
         2, false},
        // Above 4 GB the labels keep every digit; the region is larger than 64 kB.
        {5, "0x7F0000000000: 30 31 32 33 34 35 36 37 - 38 39 3A 3B 3C 3D 3E 3F   0123456789:;<=>?",
         4096, true},
        // Readable by its protection but not a byte can be read.
        {2, "No Access", 0, false},
        {6, "No Access", 0, false},
        // Free, reserved and the closing row: nothing to dump.
        {0, "", 0, false},
        {7, "", 0, false},
        {8, "", 0, false},
        {9, "", 0, false},
    };
    for (const RowDump& c : cases) {
        select(map(), c.row);
        const std::string text = dump();
        // Only the expected prefix is compared, so long dumps need not be spelled out.
        EXPECT_EQ(text.substr(0, c.start.size()), c.start) << c.row;
        EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.lines)
            << c.row;
        EXPECT_EQ(text.ends_with("... < 64kB"), c.clipped) << c.row;
    }
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(InspectorTest, HeaderWidensWithTheDumpsLabels) {
    open();
    // The header's dump columns follow a label column whose width matches the address labels.
    const std::string columns =
        "+0 +1 +2 +3 +4 +5 +6 +7   +8 +9 +A +B +C +D +E +F   0123456789ABCDEF";
    // Before anything is selected, the label column is as wide as "0x00010000: " (12 characters):
    // "Dump" plus eight spaces.
    EXPECT_EQ(header(), "Dump        " + columns);
    select(map(), 5);
    // A label above 4 GB, "0x7F0000000000: ", has 16 characters, so "Dump" gets twelve spaces.
    EXPECT_EQ(header(), "Dump            " + columns);
    select(map(), 1);
    EXPECT_EQ(header(), "Dump        " + columns);
}

TEST_F(InspectorTest, HeapRegionListsItsEntriesAndOtherRowsKeepThem) {
    open();
    // Row 5 is the kHeap region with its five blocks.
    select(map(), 5);
    ASSERT_EQ(test::rowCount(entries()), 5);
    // A region that is not a heap leaves the entry list as it was, but the dump changes to that
    // row's bytes.
    select(map(), 1);
    EXPECT_EQ(test::rowCount(entries()), 5);
    EXPECT_EQ(dump().substr(0, 12), "0x00010000: ");
}

TEST_F(InspectorTest, HeapIdListsEntriesAndAnEntryDumpsItsBlock) {
    open();
    select(map(), 1);
    // Choosing a heap id clears any dump shown from the map.
    selectHeapId(1);  // 0x7F0000000000
    EXPECT_EQ(dump(), "");
    const Rows expected = {
        {"1", "0x7F0000000010", "0x00000020", "*", "", "", "0"},
        {"2", "0x7F0000000030", "0x00000040", "", "*", "", "0"},
        {"3", "0x7F0000000070", "0x00000100", "*", "", "", "0"},
        {"4", "0x7F0000000170", "0x00000020", "", "*", "", "0"},
        {"5", "0x7F0000000190", "0x00000030", "*", "", "", "0"},
    };
    EXPECT_EQ(rows(entries()), expected);

    // The block's full address from the record: four lines of 0x40 bytes.
    select(entries(), 1);
    const std::string text = dump();
    // 0x30 + 0x30 gives the first byte 0x60. 0x40 bytes at 16 per line make the four lines.
    EXPECT_EQ(text.substr(0, 40), "0x7F0000000030: 60 61 62 63 64 65 66 67 ");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);

    // A heap that cannot be walked lists nothing.
    selectHeapId(0);
    EXPECT_EQ(test::rowCount(entries()), 0);
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(InspectorTest, EntryLimitBoundsTheListingAndSettlesTheControl) {
    open();
    auto& limit = control<wxSpinCtrl>(res::IDC_ENTRY_LIMIT);
    EXPECT_EQ(limit.GetMin(), 0);
    EXPECT_EQ(limit.GetMax(), 30000);
    EXPECT_EQ(limit.GetValue(), 1000);
    const struct {
        const char* text;
        int listed;
        int settled;
    } cases[] = {{"0", 1, 0}, {"3", 3, 3}, {"40000", 5, 30000}, {"-4", 1, 0}};
    for (const auto& c : cases) {
        limit.SetValue(c.text);
        // The limit is read when a heap id is chosen, so each case chooses kHeap again.
        selectHeapId(1);
        EXPECT_EQ(test::rowCount(entries()), c.listed) << c.text;
        EXPECT_EQ(limit.GetValue(), c.settled) << c.text;
    }
}

TEST_F(InspectorTest, OwnProcessHeapsAreNotWalked) {
    // Treats the target as the inspector's own process.
    platform_.ownPid = kPid;
    open();
    selectHeapId(1);
    // Instead of walking, the list shows a single row numbered 0 with "Not Available."
    EXPECT_EQ(rows(entries()), (Rows{{"0", "Not Available.", "", "", "", "", ""}}));
    select(entries(), 0);
    // That row has no block, so choosing it dumps nothing.
    EXPECT_EQ(dump(), "");
}

TEST_F(InspectorTest, HeadingClicksSortByValueAndTurnTheOrder) {
    open();
    // Order by numeric value: the closing row's empty size comes first, and 0xFFFFFDC000 comes
    // before 0x7EFF00000000 even though the latter's text would sort first.
    const std::vector<std::string> sizesAscending = {
        "",           "0x00001000", "0x00001000", "0x00001000",   "0x00001000",
        "0x00010000", "0x00021000", "0xFFFEE000", "0xFFFFFDC000", "0x7EFF00000000"};
    clickColumn(2);
    EXPECT_EQ(column(map(), 2), sizesAscending);
    // A second click on the same heading reverses the order.
    clickColumn(2);
    EXPECT_EQ(column(map(), 2),
              std::vector<std::string>(sizesAscending.rbegin(), sizesAscending.rend()));
    clickColumn(4);
    // Protections are ordered by their text, with the empty cells first.
    EXPECT_EQ(column(map(), 4),
              (std::vector<std::string>{"", "", "", "", "", "Execute & Read", "Not Permit",
                                        "Read & Write", "Read Only", "Write Copy"}));
    clickColumn(0);
    // Row numbers sort numerically, so "10" comes last rather than after "1".
    EXPECT_EQ(column(map(), 0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
}

TEST_F(InspectorTest, SortKeepsTheSelectionAndShowsNothingNew) {
    open();
    select(map(), 5);
    const std::string shown = dump();
    // A count of process opens, used to show that sorting does not open the process again.
    const std::uint64_t opens = platform_.findProcess(kPid)->opens;
    clickColumn(2);
    EXPECT_EQ(platform_.findProcess(kPid)->opens, opens);
    EXPECT_EQ(dump(), shown);
    const long selected = test::selectedRow(map());
    ASSERT_NE(selected, -1);
    // The selection stays on the kHeap row wherever the sort moved it.
    EXPECT_EQ(test::cellText(map(), selected, 1), "0x7F0000000000");
}

TEST_F(InspectorTest, UpdateReloadsInWalkOrderAndForgetsTheSortColumn) {
    open();
    clickColumn(2);
    // Drops the final "---p" page. The space after the heap's file page is then a single Free row,
    // so the map has nine rows.
    platform_.findProcess(kPid)->mappings.pop_back();
    press(res::IDC_UPDATE);
    EXPECT_EQ(column(map(), 0),
              (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // The closing row is last again, so the reload discarded the earlier size order.
    EXPECT_EQ(column(map(), 4).back(), "Not Permit");
    clickColumn(2);  // ascending again, not turned
    EXPECT_EQ(column(map(), 2).front(), "");
}

// The file starts with "Process", a tab, the process name and a blank line, followed by one
// tab-separated line per row in its displayed order.
TEST_F(InspectorTest, MapSaveWritesTheRowsAsTheyStand) {
    open();
    // Ascending by size, so the closing row (empty size) is written first and row 5 (the largest
    // size) last.
    clickColumn(2);
    test::TempTree dir;
    const std::string path = dir.path("map");
    wxTEST_DIALOG(press(res::IDC_MAP_SAVE), test::ExpectFileDialog(path));
    const std::string text = test::fileText(path);
    EXPECT_TRUE(
        text.starts_with("Process\ttarget.bin\r\n\r\n10\t0x7FFFFFFFF000\t\t\tNot Permit\t\t\r\n"))
        << text;
    EXPECT_TRUE(text.ends_with("\r\n5\t0x100000000\t0x7EFF00000000\tFree\t\t\t\r\n")) << text;
    // Two header lines plus ten rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 + 10);
}

// A map saved onto a file with a second link stays that file: both names show the map.
TEST_F(InspectorTest, MapSaveOntoALinkedFileKeepsItsLinks) {
    open();
    test::TempTree dir;
    const std::string path = dir.path("map");
    const std::string second = dir.path("second");
    dir.write("map", "old");
    ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
    wxTEST_DIALOG(press(res::IDC_MAP_SAVE), test::ExpectFileDialog(path));
    const std::string text = test::fileText(path);
    EXPECT_TRUE(text.starts_with("Process\ttarget.bin\r\n")) << text;
    EXPECT_EQ(test::fileText(second), text);
}

// The failure's message names the file.
class ExpectMessageNaming : public wxExpectModalBase<wxMessageDialog> {
  public:
    explicit ExpectMessageNaming(std::string path) : path_(std::move(path)) {}

  protected:
    // Checks that the message contains the path and that the caption is the application's name,
    // then closes the box with OK.
    int OnInvoked(wxMessageDialog* dialog) const override {
        EXPECT_NE(dialog->GetMessage().utf8_string().find(path_), std::string::npos)
            << dialog->GetMessage().utf8_string();
        EXPECT_EQ(dialog->GetCaption().utf8_string(), "Tarnel");
        return wxID_OK;
    }

  private:
    std::string path_;
};

TEST_F(InspectorTest, MapSaveThatCannotWriteSaysWhichFile) {
    open();
    // Opens, and every write fails: a full disk.
    const std::string path = "/dev/full";
    wxTEST_DIALOG(press(res::IDC_MAP_SAVE), test::ExpectFileDialog(path),
                  ExpectMessageNaming(path));
}

// A row names its process by identifier and start time: another process under the identifier is
// not the row's, and one that runs but may not be read is denied, not missing.
TEST_F(InspectorTest, AnotherProcessUnderTheIdentifierIsNotFoundAndAnUnreadableOneDenied) {
    // Uses the recorded start time, so a different value names some other process.
    ScriptedPlatform::Process& p = *platform_.findProcess(kPid);
    const auto created = static_cast<std::int64_t>(p.startTime);
    // A start time one higher than the record is treated as a different process.
    wxTEST_DIALOG(open(kPid, created + 1),
                  test::ExpectMessageBox("Process Not Found.\n", wxID_OK, "Caution"));
    EXPECT_EQ(test::rowCount(map()), 0);
    EXPECT_EQ(test::rowCount(heapIds()), 0);

    // The process exists but may not be read, which gives "Access Denied." instead of "Process Not
    // Found."
    p.unreadable = true;
    wxTEST_DIALOG(open(kPid, created),
                  test::ExpectMessageBox("Access Denied.\n", wxID_OK, "Caution"));
    EXPECT_EQ(test::rowCount(map()), 0);

    p.unreadable = false;
    // Once readable again, the same identifier and start time load the map.
    open(kPid, created);
    EXPECT_GT(test::rowCount(map()), 0);
}

TEST_F(InspectorTest, ProcessNotFoundLeavesTheViewsEmptyUntilUpdateFindsIt) {
    // An identifier the platform does not know yet.
    constexpr std::uint32_t kLater = 5555;
    wxTEST_DIALOG(open(kLater), test::ExpectMessageBox("Process Not Found.\n", wxID_OK, "Caution"));
    EXPECT_EQ(test::rowCount(map()), 0);
    EXPECT_EQ(test::rowCount(heapIds()), 0);

    test::TempTree dir;
    wxTEST_DIALOG(press(res::IDC_MAP_SAVE), test::ExpectFileDialog(dir.path("empty")));
    // With no rows, the save writes only the header and the blank line.
    EXPECT_EQ(test::fileText(dir.path("empty")), "Process\ttarget.bin\r\n\r\n");

    // Registered with no mappings, so Update finds a single Free row followed by the closing row.
    platform_.addProcess(kLater, "/bin/later");
    press(res::IDC_UPDATE);
    EXPECT_EQ(column(map(), 4), (std::vector<std::string>{"", "Not Permit"}));
}

// A process of many regions, more than the map walks between two looks at the user's events:
// free and committed pages by turns from address 0, then the rest of user space free.
class BigProcessTest : public InspectorTest {
  protected:
    // Regions are one page each. Committed pages sit at the odd page numbers from 1 to 19999, and
    // the even pages between them, starting at 0, are free. That gives 20000 rows, plus the free
    // rest of user space and the closing row: kRegions + 2 in total.
    static constexpr std::size_t kRegions = 20000;

    BigProcessTest() {
        std::vector<Mapping>& mappings = platform_.findProcess(kPid)->mappings;
        mappings.clear();
        for (std::size_t i = 1; i < kRegions; i += 2) {
            mappings.push_back(test::mapping(i * 0x1000, (i + 1) * 0x1000, "rw-p"));
        }
    }

    // Waits up to 60 seconds for the walk to end.
    bool walked() {
        return test::waitUntil([&] { return !dialog_->Walking(); }, std::chrono::seconds(60));
    }
};

TEST_F(BigProcessTest, WalkGoesOnWhileIdleAndShowsEveryRowWhenItEnds) {
    open();
    // Show returns while the walk is still under way.
    ASSERT_TRUE(dialog_->Walking());
    // A heading clicked meanwhile sorts the whole map once it is there.
    clickColumn(0);
    // The second click makes the order descending, so the first row is the last one numbered and
    // the last row is the free region at address 0.
    clickColumn(0);
    ASSERT_TRUE(walked());
    ASSERT_EQ(test::rowCount(map()), static_cast<long>(kRegions + 2));
    EXPECT_EQ(test::cellText(map(), 0, 0), std::to_string(kRegions + 2));
    EXPECT_EQ(test::cellText(map(), 0, 4), "Not Permit");
    EXPECT_EQ(test::cellText(map(), static_cast<long>(kRegions + 1), 1), "0x00000000");
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(BigProcessTest, ClosingAndUpdateStopTheWalk) {
    open();
    ASSERT_TRUE(dialog_->Walking());
    // Destroying the dialog mid-walk still closes every handle.
    dialog_.reset();
    EXPECT_EQ(platform_.openHandles(), 0);

    open();
    ASSERT_TRUE(dialog_->Walking());
    // One mapping at 0x1000 leaves a free row, the committed row, the free rest and the closing
    // row: four in total.
    platform_.findProcess(kPid)->mappings.resize(1);
    press(res::IDC_UPDATE);
    // Update ends the running walk and reloads at once.
    EXPECT_FALSE(dialog_->Walking());
    EXPECT_EQ(column(map(), 0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(BigProcessTest, QuitIsAnsweredDuringTheWalkWhichEndsWithTheDialog) {
    dialog_ = std::make_unique<CProcVirMem>(platform_);
    // Called with only the identifier, relying on the default arguments.
    dialog_->SetProcess(kPid);
    // Queued so that it runs once the modal loop is dispatching events, which is while the walk is
    // still going.
    dialog_->CallAfter([this] { press(res::IDOK); });
    EXPECT_EQ(dialog_->ShowModal(), res::IDOK);
    // Fewer rows than regions shows that the walk ended with the dialog rather than finishing
    // first.
    EXPECT_LT(test::rowCount(map()), static_cast<long>(kRegions));
    dialog_.reset();
    EXPECT_EQ(platform_.openHandles(), 0);
}

TEST_F(BigProcessTest, MapSaveDuringTheWalkWritesTheWholeMap) {
    open();
    ASSERT_TRUE(dialog_->Walking());
    test::TempTree dir;
    // Saving during the walk writes every row, which means the walk is completed first.
    wxTEST_DIALOG(press(res::IDC_MAP_SAVE), test::ExpectFileDialog(dir.path("map")));
    const std::string text = test::fileText(dir.path("map"));
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')),
              2 + kRegions + 2);
    EXPECT_FALSE(dialog_->Walking());
}

// Every character of a dump takes the same width, so the header's columns stand over its bytes.
TEST_F(InspectorTest, DumpFontIsTheToolkitsFixedWidthFamily) {
    open();
    const wxFont font = control<wxTextCtrl>(res::IDC_DUMP).GetFont();
    EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_TELETYPE);
    // Eight narrow and eight wide letters measure the same only in a fixed-width font.
    EXPECT_EQ(control<wxTextCtrl>(res::IDC_DUMP).GetTextExtent("iiiiiiii").x,
              control<wxTextCtrl>(res::IDC_DUMP).GetTextExtent("WWWWWWWW").x);
    // The header uses the same font, so its columns line up with the bytes below.
    EXPECT_EQ(control<wxStaticText>(res::IDC_DUMP_HEADER).GetFont(), font);
}

TEST_F(InspectorTest, DumpCellsAreFifteenPixelsHighOrThirteenInAJapaneseLocale) {
    open();
    const int usual = control<wxTextCtrl>(res::IDC_DUMP).GetCharHeight();
    // Set before the second open, so the new dialog is built under this locale.
    platform_.locale = "ja_JP.UTF-8";
    open();
    const int japanese = control<wxTextCtrl>(res::IDC_DUMP).GetCharHeight();
    EXPECT_LE(usual, 15);
    EXPECT_LE(japanese, 13);
    EXPECT_LT(japanese, usual);
}

}  // namespace
}  // namespace tarnel
