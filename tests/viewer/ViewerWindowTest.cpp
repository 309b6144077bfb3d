// The viewer's window on logs this program's own writer saved, driven as a user drives it.
#include <cairo.h>
#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/dataview.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "chart/Chart.h"
#include "engine/watchlog/WatchLogFile.h"
#include "tests/helpers/FileText.h"
#include "tests/helpers/SplitText.h"
#include "tests/helpers/TempTree.h"
#include "tests/support/FilledRecord.h"
#include "tests/support/wx/DialogExpectations.h"
#include "tests/support/wx/WaitUntil.h"
#include "viewer/ChartPane.h"
#include "viewer/FileLog.h"
#include "viewer/HistoryLog.h"
#include "viewer/ViewerFrame.h"

namespace tarnel::viewer {
namespace {

using test::split;

constexpr std::int64_t kStart = 1772841902;  // 2026/03/07 00:05:02 UTC
// After the 40th sample the program was away for an hour.
constexpr std::size_t kBeforeGap = 40;
// Added to the time of every sample from index kBeforeGap on, so sample 41 lies 3601 seconds after
// sample 40 instead of one.
constexpr std::int64_t kGapSeconds = 3600;

// A test keeps at most one frame at a time in frame, and TearDown destroys it. The zone is
// Europe/Berlin, an hour ahead of UTC in March, so the file writes kStart as 01:05:02.
class ViewerWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "Europe/Berlin", 1);
        ::tzset();
    }
    void TearDown() override {
        if (frame != nullptr) {
            frame->Destroy();
            // Destroy only schedules the frame's deletion; the yield runs what is queued before
            // the zone is reset and the next test starts.
            wxTheApp->Yield(true);
        }
        ::unsetenv("TZ");
        ::tzset();
    }

    // Samples a second apart, each told apart by its processor load and memory.
    static std::vector<SampleRecord> records(std::size_t n) {
        // Copies of one filled record, so every quantity has a value; only the time, processor
        // load and memory are then set per sample.
        std::vector<SampleRecord> out(n, test::filledRecord());
        for (std::size_t i = 0; i < n; ++i) {
            const auto k = static_cast<std::int64_t>(i);
            // Index 39 gets kStart + 39, and index 40 gets kStart + 40 + 3600.
            out[i].time = kStart + k + (i >= kBeforeGap ? kGapSeconds : 0);
            out[i].cpuKernel = static_cast<std::int32_t>(i % 50);
            // Index 99 gives 1000000 + 99 * 4096 = 1405504, the "1,405,504" the file shows for the
            // hundredth row.
            out[i].memUsage = 1000000 + k * 4096;
        }
        return out;
    }

    std::string save(const std::vector<SampleRecord>& r, const std::string& name = "busy.log") {
        const std::string path = tree.path(name);
        // The log is written by the program's own writer from a ring holding all of r. A failed
        // write fails the test, but the path is still returned.
        EXPECT_TRUE(writeWatchLog(path, "/usr/bin/busy",
                                  LogRing{r, static_cast<std::int32_t>(r.size()), false})
                        .ok());
        return path;
    }

    // The file's cells, by row from 0, as the writer wrote them.
    static std::vector<std::vector<std::string>> cellsOf(const std::string& text) {
        std::vector<std::vector<std::string>> rows;
        // The first three lines are the file's head and are skipped. The empty piece after the
        // final line end is dropped, so rows[k] is the k-th data row, with cell 1 its date and
        // time.
        const auto lines = split(text, "\r\n");
        for (std::size_t i = 3; i < lines.size(); ++i) {
            if (!lines[i].empty()) {
                rows.push_back(split(lines[i], "\t"));
            }
        }
        return rows;
    }

    ViewerFrame& open(const std::string& path) {
        // Kept in the fixture so TearDown destroys it; the wait polls TakeNews until the reader
        // reports it is done.
        frame = new ViewerFrame(nullptr, std::make_unique<FileLog>(path));
        frame->Show();
        EXPECT_TRUE(test::waitUntil([&] {
            frame->TakeNews();
            return !frame->Log().readingState().reading;
        }));
        return *frame;
    }

    // What the readout shows: its rows as "name=value".
    std::vector<std::string> readout() const {
        std::vector<std::string> rows;
        const wxDataViewListCtrl& list = frame->Readout();
        for (unsigned r = 0; r < static_cast<unsigned>(list.GetItemCount()); ++r) {
            // Column 0 holds the quantity's name and column 1 its value.
            rows.push_back((list.GetTextValue(r, 0) + "=" + list.GetTextValue(r, 1)).utf8_string());
        }
        return rows;
    }

    void press(int key) {
        // The key goes straight to the chart's handler as if the chart had focus, so no real
        // keyboard focus is needed.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = key;
        event.SetEventObject(&frame->Chart());
        frame->Chart().GetEventHandler()->ProcessEvent(event);
    }

    void tick(unsigned item, bool on) {
        wxCheckListBox& list = frame->Quantities();
        // Check alone sends no event, so the one a user's click would send is built with the
        // item's index and processed, for the frame to react.
        list.Check(item, on);
        wxCommandEvent event(wxEVT_CHECKLISTBOX, list.GetId());
        event.SetEventObject(&list);
        event.SetInt(static_cast<int>(item));
        list.GetEventHandler()->ProcessEvent(event);
    }

    void click(wxButton& button) {
        wxCommandEvent event(wxEVT_BUTTON, button.GetId());
        event.SetEventObject(&button);
        button.GetEventHandler()->ProcessEvent(event);
    }

    wxButton& button(const wxString& label) {
        wxButton* found = nullptr;
        // Buttons are looked for among the children of the frame's first child. The label must
        // match exactly, mnemonic ampersand included, as in "Save &Range...".
        for (wxWindow* child : frame->GetChildren().front()->GetChildren()) {
            auto* candidate = dynamic_cast<wxButton*>(child);
            if (candidate != nullptr && candidate->GetLabel() == label) {
                found = candidate;
            }
        }
        EXPECT_NE(found, nullptr) << label;
        return *found;
    }

    test::TempTree tree;
    ViewerFrame* frame = nullptr;
};

TEST_F(ViewerWindowTest, ShowsTheCursorsSampleWithEveryTickedCellExactlyAsTheFileHoldsIt) {
    const std::string path = save(records(100));
    const auto cells = cellsOf(test::fileText(path));
    ViewerFrame& f = open(path);

    // Quantity k is shown from file cell k + 2, so index 6 reads cell 8 and index 23 reads cell
    // 25.
    ASSERT_EQ(f.Quantities().GetCount(), 29u);
    EXPECT_EQ(f.Quantities().GetString(0), "CPU[%]");
    EXPECT_EQ(f.Quantities().GetString(28), "Perf.PagesOutput");
    // After a complete read only the first quantity is shown, no message is set, and the progress
    // gauge and Cancel are hidden.
    EXPECT_EQ(f.Shown(), std::vector<std::size_t>{0});
    EXPECT_TRUE(f.Message().GetLabel().empty());
    EXPECT_FALSE(f.Progress().IsShown());
    EXPECT_FALSE(f.CancelButton().IsShown());

    // The cursor starts on the newest sample.
    EXPECT_EQ(readout(), (std::vector<std::string>{"No.=100", "Date/Time=" + cells[99][1],
                                                   "CPU[%]=" + cells[99][2]}));
    tick(6, true);   // Memory Usage
    tick(23, true);  // Perf.Disk Wrire [MB/s]
    tick(0, false);
    // Shown lists indices in ascending order, whatever order they were ticked in.
    EXPECT_EQ(f.Shown(), (std::vector<std::size_t>{6, 23}));
    EXPECT_EQ(readout(), (std::vector<std::string>{"No.=100", "Date/Time=" + cells[99][1],
                                                   "Memory Usage=" + cells[99][8],
                                                   "Perf.Disk Wrire [MB/s]=" + cells[99][25]}));
    EXPECT_EQ(cells[99][8], "1,405,504");
    EXPECT_EQ(cells[99][25], "0.500");
}

TEST_F(ViewerWindowTest, KeysStepThroughSamplesAcrossTheGapAndToTheEnds) {
    const std::string path = save(records(100));
    const auto cells = cellsOf(test::fileText(path));
    ViewerFrame& f = open(path);
    const auto shownRow = [&] { return readout().at(0); };

    // Home goes to the first sample; readout row 1 must equal the file's own date text for it.
    press(WXK_HOME);
    EXPECT_EQ(shownRow(), "No.=1");
    EXPECT_EQ(readout().at(1), "Date/Time=" + cells[0][1]);
    press(WXK_RIGHT);
    press(WXK_RIGHT);
    EXPECT_EQ(shownRow(), "No.=3");
    press(WXK_LEFT);
    EXPECT_EQ(shownRow(), "No.=2");

    // One step crosses the hour without samples.
    for (std::size_t i = 2; i <= kBeforeGap; ++i) {
        press(WXK_RIGHT);
    }
    // From No.=2, the 39 presses for i = 2 to 40 reach No.=41, the first sample after the gap: one
    // step per sample, however far apart the samples are in time.
    EXPECT_EQ(shownRow(), "No.=41");
    EXPECT_EQ(readout().at(1), "Date/Time=" + cells[40][1]);
    // Sample 40 is at kStart + 39, which is 01:05:41 local; sample 41 is at kStart + 3640, which
    // is 02:05:42.
    EXPECT_EQ(cells[40][1].substr(11), "02:05:42");  // an hour after the 40th at 01:05:41

    press(WXK_END);
    EXPECT_EQ(shownRow(), "No.=100");
    // Right on the last sample stays there.
    press(WXK_RIGHT);
    EXPECT_EQ(shownRow(), "No.=100");

    const double whole = f.Nav().state().to - f.Nav().state().from;
    // '+' halves the view's span and '-' doubles it back; zooming leaves the cursor where it was.
    press('+');
    EXPECT_DOUBLE_EQ(f.Nav().state().to - f.Nav().state().from, whole / 2);
    EXPECT_EQ(shownRow(), "No.=100");
    press('-');
    EXPECT_DOUBLE_EQ(f.Nav().state().to - f.Nav().state().from, whole);

    // Zoomed in, a page back from the newest moves the view back by its width.
    for (int i = 0; i < 8; ++i) {
        press('+');
    }
    // Eight zooms leave whole / 256 of the span, narrow enough that a page back leaves the newest
    // sample out of view and so moves the cursor.
    const double span = f.Nav().state().to - f.Nav().state().from;
    const double to = f.Nav().state().to;
    press(WXK_PAGEUP);
    EXPECT_DOUBLE_EQ(f.Nav().state().to, to - span);
    EXPECT_NE(shownRow(), "No.=100");
}

TEST_F(ViewerWindowTest, TheWheelZoomsAroundThePointerADragPansAndAClickPlacesTheCursor) {
    ViewerFrame& f = open(save(records(100)));
    ChartPane& chart = f.Chart();
    // The time at pixel x for the view and quantities shown now; it is empty until the chart has
    // been drawn.
    const auto timeAt = [&](double x) { return f.Log().timeAtX({&f.Nav().state(), f.Shown()}, x); };
    // The pointer's time is known once the chart has been drawn.
    ASSERT_TRUE(test::waitUntil([&] { return timeAt(chart.GetClientSize().x / 2).has_value(); }));
    const auto mouse = [&](wxEventType type, int x, int rotation = 0, bool leftDown = false) {
        wxMouseEvent event(type);
        event.m_x = x;
        event.m_y = chart.GetClientSize().y / 2;
        event.m_wheelRotation = rotation;
        // With a wheel delta of 120, a rotation of 120 is one notch.
        event.m_wheelDelta = 120;
        event.m_leftDown = leftDown;
        event.SetEventObject(&chart);
        chart.GetEventHandler()->ProcessEvent(event);
    };
    const int x = chart.GetClientSize().x / 3;
    const double under = *timeAt(x);
    const double whole = f.Nav().state().to - f.Nav().state().from;
    // One notch in keeps 0.8 of the span and keeps the time under the pointer in place; a notch
    // out undoes it.
    mouse(wxEVT_MOUSEWHEEL, x, 120);
    EXPECT_NEAR(f.Nav().state().to - f.Nav().state().from, whole * 0.8, 1e-6);
    EXPECT_NEAR(*timeAt(x), under, 1e-4);
    mouse(wxEVT_MOUSEWHEEL, x, -120);
    EXPECT_NEAR(f.Nav().state().to - f.Nav().state().from, whole, 1e-6);

    // Ten notches in leave about 0.107 of the span (0.8 to the tenth), so a hundred pixels is a
    // small step in time.
    for (int i = 0; i < 10; ++i) {
        mouse(wxEVT_MOUSEWHEEL, x, 120);
    }
    // Dragging left by a hundred pixels brings later time under the pointer.
    const double from = f.Nav().state().from;
    const double perPixel = *timeAt(x + 1) - *timeAt(x);
    // Pressed at x + 100 and released at x: a drag of 100 pixels to the left moves the view's
    // start by 100 times the time per pixel.
    mouse(wxEVT_LEFT_DOWN, x + 100, 0, true);
    mouse(wxEVT_MOTION, x + 50, 0, true);
    mouse(wxEVT_MOTION, x, 0, true);
    mouse(wxEVT_LEFT_UP, x);
    EXPECT_NEAR(f.Nav().state().from, from + 100 * perPixel, 1e-4);
    EXPECT_EQ(readout().at(0), "No.=100");  // a drag does not move the cursor

    // A click puts the cursor on the last sample at or before the time under the pointer.
    const auto sample = lastSampleAtOrBefore(f.Log().times(), *timeAt(x));
    ASSERT_TRUE(sample);
    mouse(wxEVT_LEFT_DOWN, x, 0, true);
    mouse(wxEVT_LEFT_UP, x);
    // The readout numbers samples from 1, so index k shows as No.=k+1.
    EXPECT_EQ(readout().at(0), "No.=" + std::to_string(*sample + 1));
}

TEST_F(ViewerWindowTest, TabLeavesTheChartForTheNextControlAndShiftTabComesBack) {
    ViewerFrame& f = open(save(records(10)));
    // Focus can be set only once the frame is active.
    ASSERT_TRUE(test::waitUntil([&] { return f.IsActive(); }));
    f.Chart().SetFocus();
    ASSERT_TRUE(test::waitUntil([&] { return wxWindow::FindFocus() == &f.Chart(); }));
    // The chart passes Tab on rather than keeping it, and focus lands on the readout or on a
    // window inside it.
    press(WXK_TAB);
    EXPECT_TRUE(test::waitUntil([&] { return wxWindow::FindFocus() != &f.Chart(); }));
    const wxWindow* focus = wxWindow::FindFocus();
    EXPECT_TRUE(focus == &f.Readout() || focus->GetParent() == &f.Readout());

    f.Chart().SetFocus();
    ASSERT_TRUE(test::waitUntil([&] { return wxWindow::FindFocus() == &f.Chart(); }));
    wxKeyEvent back(wxEVT_KEY_DOWN);
    back.m_keyCode = WXK_TAB;
    back.m_shiftDown = true;
    // Shift+Tab goes the other way, to the quantity list.
    f.Chart().GetEventHandler()->ProcessEvent(back);
    EXPECT_TRUE(test::waitUntil([&] { return wxWindow::FindFocus() == &f.Quantities(); }));
}

TEST_F(ViewerWindowTest, AGapInTimeIsABreakNotALineAcrossIt) {
    ViewerFrame& f = open(save(records(100)));
    // Drawn as the window draws it, the whole log: forty seconds, an hour away, sixty seconds.
    constexpr int kWidth = 1000;
    constexpr int kHeight = 400;
    // An off-screen surface of the given size. RGB24 keeps each pixel in a 32-bit word, with red
    // in bits 16 to 23, green in 8 to 15 and blue in 0 to 7.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    const ShownChart shown{&f.Nav().state(), f.Shown(), false};
    // Drawn through the same call the window uses, with the view and quantities it shows.
    f.Log().draw(cr, kWidth, kHeight, shown);
    cairo_surface_flush(surface);
    const chart::Rgb line = chart::seriesColour(chart::lightLook(), 2);
    const auto isLine = [&](int x, int y) {
        const auto* row =
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[x];
        // A channel counts as matching when it is within 40 of 255 of the series colour, which
        // allows for antialiased edges.
        const auto near = [](std::uint32_t channel, double want) {
            return std::abs(static_cast<double>(channel) - want * 255) < 40;
        };
        return near(pixel >> 16 & 0xff, line.r) && near(pixel >> 8 & 0xff, line.g) &&
               near(pixel & 0xff, line.b);
    };
    // Whether the line crosses the first pixel column at or after time.
    const auto lineInColumn = [&](double time) {
        // Only the first column whose time is at or after the given time is searched, from top to
        // bottom.
        for (int px = 0; px < kWidth; ++px) {
            const auto t = f.Log().timeAtX(shown, px);
            if (t && *t >= time) {
                for (int y = 0; y < kHeight; ++y) {
                    if (isLine(px, y)) {
                        return true;
                    }
                }
                return false;
            }
        }
        return false;
    };
    const double first = f.Log().times().at(0);
    // Samples run from first to first + 39, the gap lasts until first + 3640, and samples then run
    // to first + 3699. The middle time falls in the gap, and the other two fall among samples.
    EXPECT_TRUE(lineInColumn(first + 20));          // among the first samples
    EXPECT_FALSE(lineInColumn(first + 40 + 1800));  // half an hour into the gap
    EXPECT_TRUE(lineInColumn(first + 3600 + 70));   // among the later ones
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(ViewerWindowTest, GoToTimeLandsOnTheLastSampleAtOrBeforeTheTypedTime) {
    const std::string path = save(records(100));
    ViewerFrame& f = open(path);
    struct Case {
        std::string typed;
        std::string row;  // none: the message instead
        std::string message;
    };
    // The times are local: 01:05:11 is kStart + 9, the tenth sample. 01:30 falls in the gap, so
    // sample 40 is the last before it. A refused time, or one before the log begins, leaves the
    // cursor where the previous case put it, on No.=100, and shows a message.
    const Case cases[] = {
        {"2026/03/07 01:05:11", "No.=10", ""},
        {"01:05:11", "No.=10", ""},          // on the cursor's day
        {"2026-03-07 01:30", "No.=40", ""},  // in the gap
        {"2026/03/07 02:05:42", "No.=41", ""},
        {"2026/03/08 00:00:00", "No.=100", ""},
        // Nothing moves.
        {"2026/03/07 01:05:01", "No.=100",
         "The log begins after that time, at 2026/03/07 01:05:02."},
        {"01:61", "No.=100",
         "Type a time as the log writes it, such as 2026/03/07 09:05:02, or a time of day "
         "such as 09:05."},
    };
    for (const Case& c : cases) {
        // ChangeValue sends no text event, so an Enter event is built and processed as a user's
        // Enter would be.
        f.GoToText().ChangeValue(c.typed);
        wxCommandEvent enter(wxEVT_TEXT_ENTER, f.GoToText().GetId());
        enter.SetEventObject(&f.GoToText());
        f.GoToText().GetEventHandler()->ProcessEvent(enter);
        EXPECT_EQ(readout().at(0), c.row) << c.typed;
        EXPECT_EQ(f.Message().GetLabel().utf8_string(), c.message) << c.typed;
        // In every case the view must contain the cursor's sample.
        const double cursorTime = f.Log().times().at(*f.Nav().state().cursor);
        EXPECT_LE(f.Nav().state().from, cursorTime);
        EXPECT_GE(f.Nav().state().to, cursorTime);
    }
}

TEST_F(ViewerWindowTest, AtAQuarterSecondCycleGoToTimeLandsOnTheLastSampleOfThatSecond) {
    auto quarter = records(40);
    for (std::size_t i = 0; i < quarter.size(); ++i) {
        // Four samples per second: indices 8 to 11, which are rows 9 to 12, share kStart + 2,
        // which is 01:05:04 local.
        quarter[i].time = kStart + static_cast<std::int64_t>(i / 4);
    }
    ViewerFrame& f = open(save(quarter));
    f.GoToText().ChangeValue("2026/03/07 01:05:04");  // rows 9 to 12 hold that second
    f.GoToTypedTime();
    // The last of the four is chosen; one step back stays inside the same second.
    EXPECT_EQ(readout().at(0), "No.=12");
    press(WXK_LEFT);
    EXPECT_EQ(readout().at(0), "No.=11");
    EXPECT_EQ(readout().at(1), "Date/Time=2026/03/07 01:05:04");
}

TEST_F(ViewerWindowTest, SavesTheShownRangeAsTheSourcesOwnHeadAndRows) {
    const std::string path = save(records(100));
    const std::string source = test::fileText(path);
    ViewerFrame& f = open(path);
    // Twenty seconds around the 10th sample: rows 1 to 20 of the file, the first twenty.
    f.GoToText().ChangeValue("2026/03/07 01:05:11");
    f.GoToTypedTime();
    for (int i = 0; i < 8; ++i) {
        press('+');
    }
    press(WXK_HOME);
    const auto lines = split(source, "\r\n");
    // The expected file copies the source's three head lines as they are, then its rows.
    std::string expected = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n";
    // Before the gap, samples lie a second apart from the first, so the view's span in seconds is
    // the index of the last row inside it.
    const std::size_t last = static_cast<std::size_t>(f.Nav().state().to - f.Nav().state().from);
    for (std::size_t row = 0; row <= last; ++row) {
        expected += lines[3 + row] + "\r\n";
    }
    // wxTEST_DIALOG runs the click and answers the expected file dialog with out; the test fails
    // if that dialog does not appear or another one does.
    const std::string out = tree.path("range.log");
    { wxTEST_DIALOG(click(button("Save &Range...")), test::ExpectFileDialog(out)); }
    EXPECT_EQ(test::fileText(out), expected);
    EXPECT_EQ(test::fileText(path), source);

    // The opened log is never written, not even when chosen as the range's file.
    {
        // Choosing the open log as the target brings a message box instead of a write.
        wxTEST_DIALOG(click(button("Save &Range...")), test::ExpectFileDialog(path),
                      test::ExpectMessageBox("That is the log being viewed, which is never "
                                             "written: choose another file."));
    }
    EXPECT_EQ(test::fileText(path), source);
}

// Width and height from a PNG file's header.
std::pair<std::uint32_t, std::uint32_t> pngSize(const std::string& bytes) {
    // A PNG holds its width and height as big-endian 32-bit words at offsets 16 and 20, after the
    // signature and the first chunk's length and type. Bytes 1 to 3 of the signature spell PNG.
    const auto word = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
        }
        return v;
    };
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    return {word(16), word(20)};
}

TEST_F(ViewerWindowTest, SavesTheShownChartAsPngAndSvgAtTheChartsSizeOrAGivenOne) {
    const std::string path = save(records(100));
    ViewerFrame& f = open(path);
    tick(6, true);
    // With the size edit empty, the picture takes the chart's client size.
    const wxSize shown = f.Chart().GetClientSize();
    const std::string png = tree.path("chart.png");
    { wxTEST_DIALOG(click(button("Save &PNG...")), test::ExpectFileDialog(png)); }
    EXPECT_EQ(pngSize(test::fileText(png)), std::make_pair(static_cast<std::uint32_t>(shown.x),
                                                           static_cast<std::uint32_t>(shown.y)));

    // Blanks around the x are accepted here, as parsePictureSize allows.
    f.PictureSizeText().ChangeValue("640 x 360");
    { wxTEST_DIALOG(click(button("Save &PNG...")), test::ExpectFileDialog(png)); }
    EXPECT_EQ(pngSize(test::fileText(png)), std::make_pair(640u, 360u));
    const std::string svg = tree.path("chart.svg");
    { wxTEST_DIALOG(click(button("Save S&VG...")), test::ExpectFileDialog(svg)); }
    const std::string picture = test::fileText(svg);
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_NE(picture.find("width=\"640"), std::string::npos) << picture.substr(0, 300);

    // A size that is not one asks again before any file dialog.
    f.PictureSizeText().ChangeValue("large");
    // The bad size stops the save before any dialog opens, so no dialog expectation is set and
    // only the message is checked.
    click(button("Save &PNG..."));
    EXPECT_EQ(f.Message().GetLabel().utf8_string(),
              "Give the picture's size as width x height in pixels, such as 1600x900, or leave "
              "it empty for the chart's size.");
}

TEST_F(ViewerWindowTest, BadInputIsNamedByLineAndColumnAndTheRowsBeforeItOpen) {
    const std::string good = test::fileText(save(records(10)));
    struct Case {
        std::string name;
        std::string text;
        std::size_t rows;
        std::string message;
    };
    const std::string cut = good.substr(0, good.size() - 2);
    auto lines = split(good, "\r\n");
    lines[3 + 5] = lines[3 + 5].substr(0, 40) + "x\tbroken";
    std::string broken;
    // Stopping one short skips the empty piece after the last line end, so broken ends with a
    // single line end, like the source.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        broken += lines[i] + "\r\n";
    }
    const Case cases[] = {
        {"cut.log", cut, 9, "line 13: the last row is cut short and left out"},
        {"broken.log", broken, 5, ""},
        {"notes.txt", "Shopping\tlist\r\n", 0, "line 1, column 1: "},
    };
    for (const Case& c : cases) {
        tree.write(c.name, c.text);
        ViewerFrame& f = open(tree.path(c.name));
        EXPECT_EQ(f.Log().rowCount(), c.rows) << c.name;
        const std::string message = f.Message().GetLabel().utf8_string();
        if (c.name == "broken.log") {
            EXPECT_EQ(message.rfind("line 9, column ", 0), 0u) << message;
        } else {
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        }
        // Opening never changes the file.
        EXPECT_EQ(test::fileText(tree.path(c.name)), c.text);
        // The window stays usable: keys move what there is.
        press(WXK_HOME);
        press(WXK_RIGHT);
        // Each frame is destroyed before the next opens; clearing frame keeps TearDown from
        // destroying it again.
        frame->Destroy();
        frame = nullptr;
    }
}

TEST_F(ViewerWindowTest, ABigLogIsUsableWhileItIsReadAndACancelKeepsTheRowsRead) {
    constexpr std::size_t kRows = 100000;
    const std::string path = save(records(kRows));
    frame = new ViewerFrame(nullptr, std::make_unique<FileLog>(path));
    frame->Show();
    ViewerFrame& f = *frame;
    // The wait ends as soon as some rows have arrived. The test expects the reading to be still
    // running then, with Progress and Cancel shown and the keys already working.
    ASSERT_TRUE(test::waitUntil([&] {
        f.TakeNews();
        return f.Log().rowCount() > 0;
    }));
    EXPECT_TRUE(f.Progress().IsShown());
    EXPECT_TRUE(f.CancelButton().IsShown());
    press(WXK_HOME);
    EXPECT_EQ(readout().at(0), "No.=1");

    click(f.CancelButton());
    // After Cancel, the rows read so far are kept; there are fewer than were written, and End
    // reaches the last of them.
    ASSERT_TRUE(test::waitUntil([&] {
        f.TakeNews();
        return !f.Log().readingState().reading;
    }));
    const std::size_t rows = f.Log().rowCount();
    EXPECT_GT(rows, 0u);
    EXPECT_LT(rows, kRows);
    EXPECT_EQ(f.Message().GetLabel().utf8_string(),
              "Reading was cancelled: the first " + std::to_string(rows) + " rows are shown.");
    EXPECT_FALSE(f.Progress().IsShown());
    press(WXK_END);
    EXPECT_EQ(readout().at(0), "No.=" + std::to_string(rows));
}

TEST_F(ViewerWindowTest, AFullHistoryMovesOnUnderTheCursorAndANewWatchStartsAgain) {
    SampleHistory history;
    // The local records hides the static function, so the fixture's name is given. It makes ten
    // more records than the ring holds.
    const auto records = ViewerWindowTest::records(SampleHistory::kCapacity + 10);
    std::size_t added = 0;
    const auto add = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            history.append(records[added++], GraphQuantity::Cpu);
        }
    };
    // Two short of full, so the next five appends push out three.
    add(SampleHistory::kCapacity - 2);
    frame = new ViewerFrame(nullptr, std::make_unique<HistoryLog>(
                                         history, [] { return std::string("/usr/bin/busy"); },
                                         [] { return LogColumns::OneProcess; }));
    ViewerFrame& f = *frame;
    // The title takes the program's base name from the path the lambda gives.
    EXPECT_EQ(f.GetTitle(), "Watch history of busy - Tarnel");
    EXPECT_EQ(f.Log().rowCount(), std::size_t{SampleHistory::kCapacity - 2});
    press(WXK_HOME);
    for (int i = 0; i < 4; ++i) {
        press(WXK_RIGHT);
    }
    const std::string fifth = readout().at(1);
    EXPECT_EQ(readout().at(0), "No.=5");

    // Five more: the three oldest leave the ring, the cursor keeps its sample, which a Save
    // would now number 2.
    add(5);
    f.TakeNews();
    EXPECT_EQ(f.Log().rowCount(), std::size_t{SampleHistory::kCapacity});
    // The cursor stays on records[4], which is now at index 1 in the ring.
    EXPECT_EQ(readout().at(0), "No.=2");
    EXPECT_EQ(readout().at(1), fifth);
    // Its own sample gone, the cursor takes the oldest left.
    add(3);
    f.TakeNews();
    EXPECT_EQ(readout().at(0), "No.=1");

    // After reset the log holds only the two new samples, and the cursor stands on the second of
    // them.
    history.reset();
    add(2);
    f.TakeNews();
    EXPECT_EQ(f.Log().rowCount(), 2u);
    EXPECT_EQ(readout().at(0), "No.=2");
    // Before the history it reads.
    f.Destroy();
    // Cleared so TearDown does not destroy the frame twice.
    frame = nullptr;
}

}  // namespace
}  // namespace tarnel::viewer
