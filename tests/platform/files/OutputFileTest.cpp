#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "platform/files/OutputFile.h"
#include "tests/helpers/FileText.h"

namespace tarnel {
namespace {

constexpr uid_t kOther = 65534;
constexpr const char* kAccessList = "system.posix_acl_access";

// writeFile in a child process, as the user when one is given. Its answer, or none when the child
// gives none within ten seconds (it is killed then).
std::optional<FileWriteResult> writeInChild(const std::string& path, std::string_view content,
                                            std::optional<uid_t> user = std::nullopt) {
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        if (user && (::setgid(*user) != 0 || ::setuid(*user) != 0)) {
            ::_exit(126);
        }
        const FileWriteResult result = writeFile(path, content);
        const std::string answer =
            static_cast<char>('0' + static_cast<int>(result.failure)) + result.message;
        ::_exit(::write(channel[1], answer.data(), answer.size()) ==
                        static_cast<ssize_t>(answer.size())
                    ? 0
                    : 1);
    }
    ::close(channel[1]);
    std::string answer;
    pollfd wait{channel[0], POLLIN, 0};
    char buffer[4096];
    for (ssize_t n = 1; n > 0 && ::poll(&wait, 1, 10'000) == 1;) {
        n = ::read(channel[0], buffer, sizeof buffer);
        answer.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    }
    ::close(channel[0]);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    if (answer.empty()) {
        return std::nullopt;
    }
    return FileWriteResult{static_cast<FileWriteFailure>(answer[0] - '0'), answer.substr(1)};
}

class OutputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "output-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::size_t filesInDir() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }

    std::filesystem::path dir_;
};

TEST_F(OutputFileTest, WritesTheBytesAsTheyAreAndReplacesOldContents) {
    const std::string path = dir_ / "map";
    ASSERT_TRUE(writeFile(path, std::string(5000, 'o')).ok());
    const std::string text = "Process\tbash\r\n\r\n1\t0x00000000\t0x00010000\tFree\t\t\t\r\n";
    const FileWriteResult result = writeFile(path, text);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(test::fileText(path), text);
}

TEST_F(OutputFileTest, ReportsAFileThatCannotBeOpened) {
    const std::string path = dir_ / "missing" / "map";
    const FileWriteResult result = writeFile(path, "x");
    EXPECT_EQ(result.failure, FileWriteFailure::Open);
    EXPECT_EQ(result.message,
              "Cannot open \"" + path + "\" for writing: No such file or directory");
}

// The process may write no file beyond `bytes` while this lives: a disk that fills during the
// write, without mounting one.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

  private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(OutputFileTest, AFailedWriteLeavesTheOldFileOrNoFile) {
    const std::string old = "No.\tAddress\r\n1\t0x00000000\r\n";
    // A name with no room for a temporary name beside it is created in place.
    struct Case {
        std::string name;
        bool existed;
    };
    for (const Case& c :
         {Case{"log", true}, Case{"log", false}, Case{std::string(245, 'n'), false}}) {
        const bool existed = c.existed;
        const std::string path = dir_ / c.name;
        if (existed) {
            ASSERT_TRUE(writeFile(path, old).ok());
        }
        FileWriteResult result;
        {
            const FileSizeLimit limit(64 * 1024);
            result = writeFile(path, std::string(1 << 20, 'x'));
        }
        EXPECT_EQ(result.failure, FileWriteFailure::Write) << existed;
        EXPECT_EQ(result.message, "Writing \"" + path + "\" failed: File too large");
        EXPECT_EQ(std::filesystem::exists(path), existed);
        if (existed) {
            EXPECT_EQ(test::fileText(path), old);
        }
        EXPECT_EQ(filesInDir(), existed ? 1U : 0U) << "a temporary file was left behind";
        std::filesystem::remove(path);
    }
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsModeAndTheLinkThatNamesIt) {
    const std::string real = dir_ / "real.map";
    const std::string link = dir_ / "latest.map";
    ASSERT_TRUE(writeFile(real, "old").ok());
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    std::filesystem::create_symlink("real.map", link);

    ASSERT_TRUE(writeFile(link, "new").ok());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(test::fileText(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// An access list that lets the other user write too: owner rw, that user rw, group r, mask rw,
// others r, in the kernel's form.
std::string accessList() {
    std::string list = {2, 0, 0, 0};
    const auto entry = [&](unsigned tag, unsigned perm, std::uint32_t id) {
        for (const unsigned byte : {tag, 0U, perm, 0U}) {
            list += static_cast<char>(byte);
        }
        for (int shift = 0; shift < 32; shift += 8) {
            list += static_cast<char>((id >> shift) & 0xffU);
        }
    };
    entry(0x01, 6, 0xffffffff);
    entry(0x02, 6, kOther);
    entry(0x04, 4, 0xffffffff);
    entry(0x10, 6, 0xffffffff);
    entry(0x20, 4, 0xffffffff);
    return list;
}

// Saved as root onto another user's file: the owner, group and mode stay (set-id bits too, which a
// change of owner clears), and a file with a second link or an access list stays that file, so
// both names show the new contents and the list still holds. A failed save leaves the file as it
// was.
TEST_F(OutputFileTest, AFileOfAnotherUserKeepsItsOwnerModeAndLinks) {
    struct Case {
        const char* name;
        mode_t mode;
        bool linked;
        bool listed;
    };
    for (const Case& c : {Case{"alone", 0604, false, false}, Case{"set-id", 06754, false, false},
                          Case{"linked", 0604, true, false}, Case{"listed", 0664, false, true}}) {
        const std::string path = dir_ / c.name;
        const std::string second = path + ".second";
        ASSERT_TRUE(writeFile(path, "old").ok());
        ASSERT_EQ(::chown(path.c_str(), kOther, kOther), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (c.linked) {
            ASSERT_EQ(::link(path.c_str(), second.c_str()), 0);
        }
        const std::string list = accessList();
        if (c.listed) {
            ASSERT_EQ(::setxattr(path.c_str(), kAccessList, list.data(), list.size(), 0), 0);
        }
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        const FileWriteResult saved = writeFile(path, "new");
        EXPECT_TRUE(saved.ok()) << saved.message;
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_uid, kOther) << c.name;
        EXPECT_EQ(after.st_gid, kOther) << c.name;
        EXPECT_EQ(after.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(after.st_nlink, before.st_nlink) << c.name;
        EXPECT_EQ(test::fileText(path), "new") << c.name;
        if (c.linked || c.listed) {
            EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        }
        if (c.listed) {
            EXPECT_EQ(::getxattr(path.c_str(), kAccessList, nullptr, 0),
                      static_cast<ssize_t>(list.size()));
        }
        if (c.linked) {
            EXPECT_EQ(test::fileText(second), "new");
        }
        if (c.linked || c.listed) {
            continue;  // written in place: a failed save keeps what was written before it
        }
        {
            const FileSizeLimit limit(1024);
            EXPECT_FALSE(writeFile(path, std::string(1 << 20, 'x')).ok()) << c.name;
        }
        struct stat failed {};
        ASSERT_EQ(::stat(path.c_str(), &failed), 0);
        EXPECT_EQ(failed.st_ino, after.st_ino) << c.name;
        EXPECT_EQ(failed.st_uid, kOther) << c.name;
        EXPECT_EQ(failed.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(test::fileText(path), "new") << c.name;
    }
    EXPECT_EQ(filesInDir(), 5U) << "a temporary file was left behind";
}

// What the user may write is saved whatever its name or folder: a name that leaves no room for a
// temporary name beside it, the user's own file in a folder only root may write. What the user
// may not write is refused for its reason and left as it was.
TEST_F(OutputFileTest, WhatTheUserMayWriteIsSavedWhateverItsNameOrFolder) {
    const std::string longName = dir_ / std::string(245, 'n');
    for (const char* text : {"first", "second"}) {
        const FileWriteResult result = writeFile(longName, text);
        EXPECT_TRUE(result.ok()) << result.message;
        EXPECT_EQ(test::fileText(longName), text);
    }
    EXPECT_EQ(filesInDir(), 1U);

    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
    const std::string own = dir_ / "own.map";
    const std::string roots = dir_ / "roots.map";
    const std::string fresh = dir_ / "fresh.map";
    ASSERT_TRUE(writeFile(own, "old").ok());
    ASSERT_EQ(::chown(own.c_str(), kOther, kOther), 0);
    ASSERT_TRUE(writeFile(roots, "root's").ok());
    ASSERT_EQ(::chmod(roots.c_str(), 0644), 0);

    const std::optional<FileWriteResult> saved = writeInChild(own, "new", kOther);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->ok()) << saved->message;
    EXPECT_EQ(test::fileText(own), "new");
    for (const std::string& refused : {roots, fresh}) {
        const std::optional<FileWriteResult> result = writeInChild(refused, "new", kOther);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->failure, FileWriteFailure::Open);
        EXPECT_EQ(result->message,
                  "Cannot open \"" + refused + "\" for writing: Permission denied");
    }
    EXPECT_EQ(test::fileText(roots), "root's");
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(filesInDir(), 3U);
}

// A file of /proc and a FIFO take the bytes as a stream. A FIFO without a reader is refused at
// once rather than waiting for a reader that may never come; what takes no writing says why.
TEST_F(OutputFileTest, AProcFileOrAFifoIsWrittenAsAStream) {
    std::string name;
    ASSERT_EQ(::prctl(PR_GET_NAME, name.assign(16, '\0').data()), 0);
    const FileWriteResult renamed = writeFile("/proc/self/comm", "output-saved");
    EXPECT_TRUE(renamed.ok()) << renamed.message;
    EXPECT_EQ(test::fileText("/proc/self/comm"), "output-saved\n");
    ASSERT_EQ(::prctl(PR_SET_NAME, name.c_str()), 0);

    const std::string fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string text(300000, 'f');
    // A reader that ends when the save and the test's own writer have closed.
    const int readEnd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    const int writeEnd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeEnd, 0);
    ASSERT_EQ(::fcntl(readEnd, F_SETFL, 0), 0);
    std::string read;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(readEnd, buffer, sizeof buffer)) > 0;) {
            read.append(buffer, static_cast<std::size_t>(n));
        }
    });
    const FileWriteResult streamed = writeFile(fifo, text);
    ::close(writeEnd);
    reader.join();
    ::close(readEnd);
    EXPECT_TRUE(streamed.ok()) << streamed.message;
    EXPECT_EQ(read, text);

    struct Case {
        std::string path;
        std::string reason;
    };
    for (const Case& c : {Case{fifo, "No such device or address"},
                          Case{"/sys/devices/system/cpu/online", "Permission denied"}}) {
        const std::optional<FileWriteResult> result = writeInChild(c.path, "x");
        ASSERT_TRUE(result) << c.path << " gave no answer";
        EXPECT_EQ(result->message, "Cannot open \"" + c.path + "\" for writing: " + c.reason);
    }
}

// Small text fails when it is flushed at the end; large text fails part-way.
TEST(OutputFile, ReportsAFullDevice) {
    for (std::size_t size : {16u, 1u << 20}) {
        const FileWriteResult result = writeFile("/dev/full", std::string(size, 'x'));
        EXPECT_FALSE(result.ok()) << size;
        EXPECT_NE(result.message.find("\"/dev/full\" failed: No space left on device"),
                  std::string::npos)
            << result.message;
    }
}

}  // namespace
}  // namespace tarnel
