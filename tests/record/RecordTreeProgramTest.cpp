// `tarnel record --tree` against real trees of processes, checked against the kernel's own
// account of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/helpers/FileText.h"
#include "tests/helpers/ProcStat.h"
#include "tests/helpers/SplitText.h"
#include "tests/helpers/TempTree.h"
#include "tests/record/RunTarnel.h"

namespace tarnel::test {
namespace {

// A shell running script in a process group of its own, its standard input a pipe that the
// test writes "go" to; killed with every descendant at the end of the test.
class Shell {
  public:
    explicit Shell(const std::string& script) {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            setpgid(0, 0);
            dup2(fds[0], STDIN_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        input_ = fds[1];
    }
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
    ~Shell() {
        if (input_ >= 0) {
            close(input_);
        }
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            if (!reaped_) {
                waitpid(pid_, nullptr, 0);
            }
        }
    }

    pid_t pid() const { return pid_; }
    void go() const { EXPECT_EQ(write(input_, "go\n", 3), 3); }
    // Reaps the shell: the processor time of it and of every descendant it reaped, in seconds.
    double reap() {
        rusage usage{};
        int status = 0;
        reaped_ = wait4(pid_, &status, 0, &usage) == pid_;
        EXPECT_TRUE(reaped_ && WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool reaped_ = false;
};

// The data rows of a watch log, as cells.
std::vector<std::vector<std::string>> rowsOf(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<std::string> lines = split(text, "\r\n");
    for (std::size_t i = 3; i < lines.size(); ++i) {
        if (!lines[i].empty()) {
            rows.push_back(split(lines[i], "\t"));
        }
    }
    return rows;
}

std::int64_t grouped(std::string text) {
    std::erase(text, ',');
    return std::stoll(text);
}

// Each process's parent, from /proc: processes only, as /proc lists them.
std::vector<std::pair<pid_t, pid_t>> processParents() {
    std::vector<std::pair<pid_t, pid_t>> parents;
    forEachProcessStat([&](pid_t pid, std::istream& fields) {
        char state = 0;
        pid_t parent = 0;
        fields >> state >> parent;
        parents.emplace_back(pid, parent);
    });
    return parents;
}

// The processes descended from root, root and the extra ones included.
std::set<pid_t> treeOf(pid_t root, const std::set<pid_t>& extra) {
    const auto parents = processParents();
    std::set<pid_t> tree = extra;
    tree.insert(root);
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (tree.contains(parent) && tree.insert(pid).second) {
                grew = true;
            }
        }
    }
    return tree;
}

std::int64_t residentBytes(pid_t pid) {
    std::istringstream status(fileText("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stoll(line.substr(6)) * 1024;
        }
    }
    return 0;
}

class RecordTree : public ::testing::Test {
  protected:
    // Rows in the log once there are at least n.
    std::vector<std::vector<std::string>> rowsOnceThereAre(std::size_t n) {
        std::vector<std::vector<std::string>> rows;
        EXPECT_TRUE(waitFor([&] { return (rows = rowsOf(fileText(log_))).size() >= n; }))
            << fileText(log_);
        return rows;
    }

    TempTree dir_;
    std::string log_ = dir_.path("tree.log");
    std::string child_ = TARNEL_TEST_CHILD_PATH;
};

TEST_F(RecordTree, TheLastSampleHoldsTheProcessorTimeTheKernelGivesTheWholeTree) {
    // Four busy children and 200 short-lived ones, started once the record has its baseline.
    Shell shell(
        "read go\n"
        "for i in 1 2 3 4; do printf 'burn 1000\\nexit\\n' | '" +
        child_ +
        "' >/dev/null & done\n"
        "i=0; while [ $i -lt 200 ]; do /bin/true; i=$((i + 1)); done\n"
        "wait\n");
    ASSERT_GT(shell.pid(), 0);
    Tarnel run(dir_, {"record", "--pid", std::to_string(shell.pid()), "--tree", "--cycle", "100",
                      "--out", log_});
    rowsOnceThereAre(1);
    shell.go();
    // The record ends once the shell has ended; the test reaps it only then.
    ASSERT_EQ(run.exitStatusWithin(120s), 0) << run.err();
    const double kernelSeconds = shell.reap();

    const std::string text = fileText(log_);
    const std::vector<std::string> titles = split(split(text, "\r\n")[2], "\t");
    ASSERT_EQ(titles.size(), 32U);
    EXPECT_EQ(titles.back(), "Processes");
    const auto rows = rowsOf(text);
    ASSERT_GE(rows.size(), 2U);
    double last = 0;
    std::size_t mostProcesses = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 32U);
        const double cpu = std::stod(row[5]);  // CPU[S]
        EXPECT_GE(cpu, last) << "row " << row[0];
        last = cpu;
        mostProcesses = std::max<std::size_t>(mostProcesses, std::stoul(row[31]));
    }
    EXPECT_GE(kernelSeconds, 3.9);
    EXPECT_NEAR(last, kernelSeconds, 0.02 * kernelSeconds) << text;
    // The shell and its busy children at least.
    EXPECT_GE(mostProcesses, 5U);
    EXPECT_NE(run.err().find("and its descendants ended"), std::string::npos) << run.err();
    // The live line counts the processes too.
    EXPECT_NE(run.out().find(" Processes\n"), std::string::npos) << run.out();
}

// The same tree as the record's command: Tarnel, its subreaper, reaps it, and the kernel's
// account it prints at the end agrees with the last sample, taken as the command ended.
TEST_F(RecordTree, ACommandsTreeEndsWithTheProcessorTimeTheKernelReportsForIt) {
    const std::string script = "for i in 1 2 3 4; do printf 'burn 1000\\nexit\\n' | '" + child_ +
                               "' >/dev/null & done\n"
                               "i=0; while [ $i -lt 200 ]; do /bin/true; i=$((i + 1)); done\n"
                               "wait\n";
    Tarnel run(dir_, {"record", "--tree", "--cycle", "100", "--quiet", "--out", log_, "--",
                      "/bin/sh", "-c", script});
    ASSERT_EQ(run.exitStatusWithin(120s), 0) << run.err();
    const std::optional<double> kernel = kernelAccountSeconds(run.err());
    ASSERT_TRUE(kernel) << run.err();
    const auto rows = rowsOf(fileText(log_));
    ASSERT_GE(rows.size(), 2U);
    const double last = std::stod(rows.back()[5]);  // CPU[S]
    EXPECT_GE(*kernel, 3.9);
    EXPECT_NEAR(last, *kernel, 0.02 * *kernel) << run.err();
}

TEST_F(RecordTree, ItCountsProcessesNotThreadsAndFollowsOnesReParentedAway) {
    const std::string orphan = dir_.path("orphan.pid");
    // A child with two threads more, and a subshell that leaves its child to be re-parented.
    Shell shell(
        "read go\n"
        "(printf 'thread 100\\nthread 100\\n'; sleep 60) | '" +
        child_ +
        "' >/dev/null &\n"
        "(sleep 60 & echo $! > '" +
        orphan +
        "'; sleep 1) &\n"
        "wait\n");
    ASSERT_GT(shell.pid(), 0);
    Tarnel run(dir_, {"record", "--pid", std::to_string(shell.pid()), "--tree", "--cycle", "100",
                      "--out", log_, "--quiet"});
    rowsOnceThereAre(1);
    shell.go();

    // Once the subshell has gone, its child belongs to another parent.
    pid_t orphaned = 0;
    ASSERT_TRUE(waitFor([&] {
        const std::string text = fileText(orphan);
        if (text.empty()) {
            return false;
        }
        orphaned = std::stoi(text);
        return !treeOf(shell.pid(), {}).contains(orphaned) && orphaned > 0;
    }));
    ASSERT_EQ(kill(orphaned, 0), 0);
    // Every process is idle now: what the kernel says of them holds from sample to sample.
    const std::size_t seen = rowsOf(fileText(log_)).size();
    const std::set<pid_t> tree = treeOf(shell.pid(), {orphaned});
    std::int64_t resident = 0;
    for (const pid_t pid : tree) {
        resident += residentBytes(pid);
    }
    const auto rows = rowsOnceThereAre(seen + 2);
    const auto& row = rows.back();
    ASSERT_EQ(row.size(), 32U);
    // The shell, the threaded child, the pipe's subshell (or the sleep it ran as) and the orphan.
    EXPECT_GE(tree.size(), 4U);
    EXPECT_EQ(std::stoul(row[31]), tree.size());
    EXPECT_NEAR(static_cast<double>(grouped(row[8])), static_cast<double>(resident),
                static_cast<double>(4096 * tree.size()));  // Memory Usage
    EXPECT_GE(grouped(row[9]), grouped(row[8]));           // Memory Peak
    run.signal(SIGTERM);
    EXPECT_EQ(run.exitStatus(), 0) << run.err();
}

}  // namespace
}  // namespace tarnel::test
