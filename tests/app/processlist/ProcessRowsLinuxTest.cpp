#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "app/processlist/ProcessRows.h"
#include "platform/linux/LinuxPlatform.h"

extern char** environ;

namespace tarnel {
namespace {

// A child running `sleep 30`, killed and reaped at the end of the test. posix_spawn returns once
// the child runs the new program, so it is listed under its own name from the start.
class SleepingChild {
  public:
    SleepingChild() {
        char arg0[] = "sleep";
        char arg1[] = "30";
        char* argv[] = {arg0, arg1, nullptr};
        if (posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
    }
    ~SleepingChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

TEST(CollectProcessRowsOnLinux, ListsAChildUnderItsPidAndName) {
    const SleepingChild child;
    ASSERT_GT(child.pid(), 0);
    LinuxPlatform platform;

    const std::vector<ProcessRow> rows = collectProcessRows(platform, 1);

    const auto pid = static_cast<std::uint32_t>(child.pid());
    const ProcessRow* found = nullptr;
    for (const ProcessRow& row : rows) {
        if (row.pid == pid) {
            found = &row;
        }
    }
    ASSERT_NE(found, nullptr) << "pid " << pid << " among " << rows.size() << " rows";
    EXPECT_EQ(found->cells[kColumnName], "sleep");
    EXPECT_EQ(found->cells[kColumnPid], std::to_string(pid));
}

}  // namespace
}  // namespace tarnel
