// `tarnel plot` and `tarnel record --plot` run as a user runs them, with no display, on logs the
// program's own writers wrote.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/helpers/FileText.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"
#include "tests/record/RunTarnel.h"
#include "tests/support/SavedLog.h"

namespace tarnel::test {
namespace {

struct Ran {
    // Stays -1 unless the program's exit status is read.
    int status = -1;
    std::string err;
};

// The program with these arguments, without a display, a Wayland or a session bus.
Ran tarnel(const TempTree& dir, std::vector<std::string> args) {
    Tarnel program(dir, std::move(args));
    Ran ran;
    ran.status = program.exitStatus();
    ran.err = program.err();
    return ran;
}

// How many pixels of the PNG are nearly this colour.
int pixelsOf(const std::string& png, unsigned char r, unsigned char g, unsigned char b,
             int* width = nullptr, int* height = nullptr) {
    // Returns -1 if the PNG cannot be loaded, so every EXPECT_GT on it fails.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return -1;
    }
    const int w = cairo_image_surface_get_width(s);
    const int h = cairo_image_surface_get_height(s);
    int n = 0;
    for (int y = 0; y < h; ++y) {
        const unsigned char* row =
            cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        for (int x = 0; x < w; ++x) {
            // Cairo's ARGB32 pixels lie in memory as blue, green, red and alpha on a little-endian
            // machine, hence p[2] for red.
            const unsigned char* p = row + 4 * x;
            // Each channel may differ by up to 23, so pixels close to the colour count as well as
            // exact ones.
            n += std::abs(p[2] - r) < 24 && std::abs(p[1] - g) < 24 && std::abs(p[0] - b) < 24;
        }
    }
    cairo_surface_destroy(s);
    // Height is written only when width is asked for, so a caller must pass both pointers or
    // neither.
    if (width != nullptr) {
        *width = w;
        *height = h;
    }
    return n;
}

// The light look's first two colours: CPU[%] and CPU@Kernel[%], then Memory Usage's.
constexpr unsigned char kCpu[] = {31, 120, 181};
constexpr unsigned char kMemory[] = {227, 120, 194};

class PlotProgram : public ::testing::Test {
  protected:
    TempTree dir_;
};

TEST_F(PlotProgram, ARecordDrawsItsPlotWhenItEndsAndItsLogPlotsAgainAsSvg) {
    // A live child process gives the record a real pid to sample.
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string log = dir_.path("busy.log");
    const std::string png = dir_.path("end.png");
    const Ran record =
        tarnel(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle", "100", "--count",
                      "15", "--out", log, "--plot", png, "--quiet"});
    ASSERT_EQ(record.status, 0) << record.err;
    int w = 0;
    int h = 0;
    EXPECT_GT(pixelsOf(png, kCpu[0], kCpu[1], kCpu[2], &w, &h), 50);
    EXPECT_GT(pixelsOf(png, kMemory[0], kMemory[1], kMemory[2]), 50);
    // No "--size" was given, so the image has the default size.
    EXPECT_EQ(std::pair(w, h), std::pair(1200, 600));

    const std::string svg = dir_.path("again.svg");
    const Ran plot = tarnel(dir_, {"plot", log, "--out", svg, "--show", "IO Read,CPU@Kernel",
                                   "--size", "640x360", "--from", "+0.3", "--to", "-0.2"});
    ASSERT_EQ(plot.status, 0) << plot.err;
    EXPECT_EQ(plot.err, "");
    const std::string text = fileText(svg);
    EXPECT_NE(text.find("width=\"640pt\" height=\"360pt\""), std::string::npos);
    // IO Read's colour and CPU@Kernel's draw lines.
    EXPECT_NE(text.find("stroke:rgb(100%,50%,5%)"), std::string::npos);
    EXPECT_NE(text.find("stroke:rgb(84%,15%,16%)"), std::string::npos);
}

TEST_F(PlotProgram, WithoutOutTheRecordPlotsFromALogItRemoves) {
    std::optional<TestChild> child = TestChild::start();
    ASSERT_TRUE(child);
    const std::string png = dir_.path("only.png");
    ::setenv("TMPDIR", dir_.root().c_str(), 1);
    const Ran record = tarnel(dir_, {"record", "--pid", std::to_string(child->pid()), "--cycle",
                                     "100", "--count", "3", "--plot", png, "--quiet"});
    ::unsetenv("TMPDIR");
    ASSERT_EQ(record.status, 0) << record.err;
    EXPECT_GT(pixelsOf(png, kCpu[0], kCpu[1], kCpu[2]), 10);
    // No file whose name starts with "tarnel-record-" may be left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.root())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("tarnel-record-"))
            << entry.path();
    }
}

TEST_F(PlotProgram, ALogCutShortPlotsWithANote) {
    const std::string log = dir_.path("killed.log");
    ASSERT_TRUE(saveLog(log, steadyRecords(600)));
    std::string text = fileText(log);
    // Dropping the last 40 bytes cuts off part of the final row, which must be left out with a
    // note while the plot still succeeds.
    text.resize(text.size() - 40);
    dir_.write("killed.log", text);
    const Ran plot = tarnel(dir_, {"plot", log, "--out", dir_.path("k.png")});
    EXPECT_EQ(plot.status, 0) << plot.err;
    EXPECT_NE(plot.err.find("line 603: the last row is cut short and left out"), std::string::npos)
        << plot.err;
}

TEST_F(PlotProgram, RefusesWithAReasonAndAStatusAndWritesNothing) {
    const std::string log = dir_.path("good.log");
    ASSERT_TRUE(saveLog(log, steadyRecords(100)));
    const std::string logText = fileText(log);
    dir_.write("notes.txt", "Shopping\r\n\r\nmilk\r\n");
    // Keeps the text before the first row, which starts with "1" and a tab, so the log has titles
    // but no sample.
    dir_.write("head.log", logText.substr(0, logText.find("\r\n1\t")) + "\r\n");
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
    } cases[] = {
        {{"plot", dir_.path("notes.txt"), "--out", dir_.path("x.png")},
         1,
         "line 1, column 1: not a Tarnel log"},
        {{"plot", dir_.path("none.log"), "--out", dir_.path("x.png")}, 1, "No such file"},
        {{"plot", dir_.path("head.log"), "--out", dir_.path("x.png")}, 1, "holds no sample"},
        {{"plot", log, "--out", dir_.path("x.png"), "--show", "CPU,Bogus"},
         1,
         "no quantity \"Bogus\""},
        {{"plot", log, "--out", dir_.path("x.png"), "--from", "-10", "--to", "+10"},
         1,
         "the time shown is empty"},
        {{"plot", log, "--out", dir_.path("no/such/folder/x.png")}, 1, "Cannot write"},
        {{"plot", log, "--out", dir_.path("x.gif")}, 2, "ending in .png or .svg"},
        {{"plot", log, "--out", dir_.path("x.png"), "--size", "9x9"}, 2, "--size"},
    };
    for (const auto& c : cases) {
        const Ran run = tarnel(dir_, c.args);
        EXPECT_EQ(run.status, c.status) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // No run may print anything that mentions Gtk on its error output.
        EXPECT_EQ(run.err.find("Gtk"), std::string::npos) << run.err;
    }
    // No refused run leaves an image behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.path("x.png")));
    EXPECT_FALSE(std::filesystem::exists(dir_.path("x.gif")));

    // A log named as its own image is refused, untouched.
    dir_.write("self.png", logText);
    // With the same path as log and image, the run fails with status 1, and the log is still
    // there, byte for byte.
    const Ran self = tarnel(dir_, {"plot", dir_.path("self.png"), "--out", dir_.path("self.png")});
    EXPECT_EQ(self.status, 1);
    EXPECT_EQ(fileText(dir_.path("self.png")), logText);
}

}  // namespace
}  // namespace tarnel::test
