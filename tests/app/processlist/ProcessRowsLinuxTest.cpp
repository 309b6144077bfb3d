/*
 * Tests collectProcessRows against the real LinuxPlatform, each time starting a child process and
 * looking for its row by pid in a first list update. One test runs a copy of a test program under
 * a file name holding a tab, a carriage return, a line feed and a non-UTF-8 byte, and checks the
 * escaped name cell. The other spawns `sleep` and checks its name and pid cells. Each child
 * belongs to an object that lives to the end of its test.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/processlist/ProcessRows.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/helpers/TempTree.h"
#include "tests/helpers/TestChild.h"

// The calling process's environment, handed to posix_spawnp so the child gets the same variables.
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
        // posix_spawnp looks "sleep" up by name rather than by path; on failure pid_ goes back to
        // -1, so the destructor sends no signal and the test's ASSERT_GT stops it.
        if (posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) {
            pid_ = -1;
        }
    }
    // SIGKILL cannot be caught, and the waitpid that follows reaps the child so no zombie stays
    // behind.
    ~SleepingChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Copying is deleted so that two objects never kill and reap the same pid.
    SleepingChild(const SleepingChild&) = delete;
    SleepingChild& operator=(const SleepingChild&) = delete;

    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

TEST(CollectProcessRowsOnLinux, AProgramNamedWithControlCharactersShowsThemAsEscapes) {
    const test::TempTree folder;
    auto child = test::TestChild::startCopy(folder.path("tab\tcr\rlf\nbad\xff"));
    ASSERT_TRUE(child);
    ASSERT_EQ(child->ask("pid"), std::to_string(child->pid()));  // the copy runs
    LinuxPlatform platform;

    CpuBaseline baseline;
    // One processor and a fresh baseline make this a first list update.
    const std::vector<ProcessRow> rows = collectProcessRows(platform, 1, baseline).rows;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const ProcessRow& r) {
        return r.pid == static_cast<std::uint32_t>(child->pid());
    });
    ASSERT_NE(row, rows.end());
    // Control characters appear as backslash escapes and the stray byte as its octal value, so the
    // cell stays one printable line.
    EXPECT_EQ(processCellText(*row, kColumnName), "tab\\tcr\\rlf\\nbad\\377");
}

TEST(CollectProcessRowsOnLinux, ListsAChildUnderItsPidAndName) {
    const SleepingChild child;
    ASSERT_GT(child.pid(), 0);
    LinuxPlatform platform;

    CpuBaseline baseline;
    const std::vector<ProcessRow> rows = collectProcessRows(platform, 1, baseline).rows;

    const auto pid = static_cast<std::uint32_t>(child.pid());
    const ProcessRow* found = nullptr;
    // The loop runs over every row without stopping early; a pid should match at most one row.
    for (const ProcessRow& row : rows) {
        if (row.pid == pid) {
            found = &row;
        }
    }
    ASSERT_NE(found, nullptr) << "pid " << pid << " among " << rows.size() << " rows";
    EXPECT_EQ(processCellText(*found, kColumnName), "sleep");
    EXPECT_EQ(processCellText(*found, kColumnPid), std::to_string(pid));
}

}  // namespace
}  // namespace tarnel
