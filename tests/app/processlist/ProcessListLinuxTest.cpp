// The process list over the Linux platform, in a window: what its rows show of real processes.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/dataview.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/processlist/ProcessListView.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TestChild.h"
#include "tests/support/wx/ListRows.h"

namespace tarnel {
namespace {

class ProcessListLinuxTest : public ::testing::Test {
  protected:
    ProcessListLinuxTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "process list");
        list_ = new wxDataViewCtrl(frame_, 1009, wxPoint(0, 0), wxSize(640, 300),
                                   wxDV_SINGLE | wxDV_HORIZ_RULES | wxDV_VERT_RULES);
        view_ = std::make_unique<ProcessListView>(*list_, platform_);
        frame_->Show();
    }
    ~ProcessListLinuxTest() override {
        view_.reset();
        frame_->Destroy();
    }

    // The "CPU" figure that the list shows for a process; -1 when it is not listed.
    long cpuShownFor(pid_t pid) const {
        for (long r = 0; r < test::rowCount(*list_); ++r) {
            if (test::cellText(*list_, r, kColumnPid) == std::to_string(pid)) {
                std::string text = test::cellText(*list_, r, kColumnCpu);
                text.erase(std::remove(text.begin(), text.end(), ','), text.end());
                return std::stol(text);
            }
        }
        return -1;
    }

    LinuxPlatform platform_;
    wxFrame* frame_ = nullptr;
    wxDataViewCtrl* list_ = nullptr;
    std::unique_ptr<ProcessListView> view_;
};

// The column shows who is busy: the first List Update over an interval of its own, each later one
// over the time since the one before.
TEST_F(ProcessListLinuxTest, CpuShowsTheTimeABusyProcessUsedSinceTheLastUpdate) {
    auto child = test::TestChild::start();
    ASSERT_TRUE(child);
    const auto processors = static_cast<std::uint32_t>(sysconf(_SC_NPROCESSORS_ONLN));
    ASSERT_EQ(child->ask("spin"), "ok");

    view_->OnListUpdate(processors);
    EXPECT_GT(cpuShownFor(child->pid()), 0);

    // At least 300 ms of processor time between the two updates, in 10 ms per processor.
    ASSERT_NE(child->ask("burn 300"), "");
    view_->OnListUpdate(processors);
    EXPECT_GE(cpuShownFor(child->pid()), static_cast<long>(30 / processors));
}

}  // namespace
}  // namespace tarnel
