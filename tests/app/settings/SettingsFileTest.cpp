/*
 * Tests prepareSettingsPath, loadSettings and saveSettings against a real folder. Each test points
 * XDG_CONFIG_HOME at a new mkdtemp folder, so prepareSettingsPath creates the settings folder
 * inside it and returns the path of the ini file there. loadSettings falls back to defaults for
 * values that are missing or cannot be read. The tests show saveSettings writing CRLF lines,
 * keeping keys and sections it does not own, and returning false without changing a file that
 * fails to write, or that is a link, read-only, not a regular file or owned by another user. After
 * each save, the folder holding one file shows that no temporary file was left behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "app/settings/SettingsFile.h"
#include "tests/helpers/FileText.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

void writeAll(const fs::path& path, const std::string& text) {
    // Opened in binary mode so the test text lands on disk byte for byte.
    std::ofstream(path, std::ios::binary) << text;
}

// The settings of the file; should reading block on a FIFO, a writer opened after a while lets it
// go on and the test fails instead of hanging.
Settings loadWithoutHanging(const std::string& path) {
    std::atomic<bool> done = false;
    std::atomic<bool> rescued = false;
    std::thread watchdog([&] {
        // Polls up to 200 times at 50 ms, so the load gets 10 seconds before the watchdog steps
        // in.
        for (int i = 0; i < 200 && !done; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!done) {
            rescued = true;
            // Opening a FIFO for writing without blocking succeeds while a reader is waiting; that
            // releases the blocked open, and the close then gives the reader end of file.
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    });
    const Settings settings = loadSettings(path);
    done = true;
    watchdog.join();
    EXPECT_FALSE(rescued) << "reading the settings blocked";
    return settings;
}

// A configuration folder of its own for each test.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarnel-settings-XXXXXX";
        // mkdtemp replaces the Xs in place, so afterwards pattern holds the name of the folder it
        // created.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        configHome_ = root_ / "config";
        ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        // The error_code overload keeps a failed cleanup from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path settingsFolder() const { return configHome_ / "Orvane" / "Tarnel"; }
    std::size_t filesInFolder() const {
        std::size_t n = 0;
        // Every entry counts, temporary files included, which is how tests detect leftovers from a
        // save.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(settingsFolder())) {
            ++n;
        }
        return n;
    }

    fs::path root_;
    fs::path configHome_;
};

TEST_F(SettingsFile, FirstRunCreatesTheFoldersThenWritesAllSixKeys) {
    const std::string path = prepareSettingsPath();
    EXPECT_EQ(path, (settingsFolder() / "Tarnel.ini").string());
    EXPECT_TRUE(fs::is_directory(settingsFolder()));
    EXPECT_FALSE(fs::exists(path));

    const Settings first = loadSettings(path);
    EXPECT_EQ(first.posX, 0);
    EXPECT_EQ(first.posY, 0);
    EXPECT_EQ(first.trayIcon, 1);
    EXPECT_EQ(first.tree, 0);

    // The six values are posX, posY, sizeX, sizeY, trayIcon and tree, in the order they are
    // written; the negative posX is written as 0.
    ASSERT_TRUE(saveSettings(path, {-20, 40, 820, 790, 1, 1}));
    EXPECT_EQ(test::fileText(path),
              "[Window]\r\nPOSX=0\r\nPOSY=40\r\nSIZEX=820\r\nSIZEY=790\r\n"
              "TRAYICON=1\r\nTREE=1\r\n");
    const Settings again = loadSettings(path);
    EXPECT_EQ(again.posX, 0);
    EXPECT_EQ(again.posY, 40);
    EXPECT_EQ(again.trayIcon, 1);
    EXPECT_EQ(again.tree, 1);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SettingsFile, AGarbledFileStartsWithDefaultsAndKeepsItsOtherSections) {
    const std::string path = prepareSettingsPath();
    // The lines end in LF only, POSX and TRAYICON hold words instead of numbers, and the [Mine]
    // section belongs to no known setting.
    writeAll(path, "[Window]\nPOSX=left\nTRAYICON=yes\n[Mine]\nkeep=1\n");
    const Settings read = loadSettings(path);
    EXPECT_EQ(read.posX, 0);
    EXPECT_EQ(read.trayIcon, 1);

    ASSERT_TRUE(saveSettings(path, {3, 4, 5, 6, 0, 0}));
    // Keys already present are rewritten where they stood, missing keys are added after them
    // within [Window], every line ends in CRLF, and the other section is carried over.
    EXPECT_EQ(test::fileText(path),
              "[Window]\r\nPOSX=3\r\nTRAYICON=0\r\nPOSY=4\r\nSIZEX=5\r\nSIZEY=6\r\nTREE=0\r\n"
              "[Mine]\r\nkeep=1\r\n");
}

TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    const std::string path = prepareSettingsPath();
    // The old file is longer than the 64-byte limit set below, so the new settings cannot all be
    // written under that limit.
    const std::string old = "[Window]\r\nPOSX=1\r\n[Other]\r\n" + std::string(200, 'x') + "\r\n";
    writeAll(path, old);

    // Files may not grow past 64 bytes: the new file's write fails half way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, writing past the size limit makes the write fail with an error instead
    // of ending the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = saveSettings(path, {7, 8, 9, 10, 0});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(test::fileText(path), old);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SettingsFile, AReplacedFileKeepsItsPermissions) {
    const std::string path = prepareSettingsPath();
    writeAll(path, "[Window]\r\nPOSX=5\r\n");
    // Mode 0600, which the replacement file must carry too.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(saveSettings(path, {6, 7, 8, 9, 1}));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(loadSettings(path).posX, 6);
}

// Files at the settings path that are not ours to replace: each is left exactly as it was, and
// one that is no regular file is not read either (a FIFO would block the read for ever).
TEST_F(SettingsFile, AFileThatIsNotOursToWriteIsLeftAsItWas) {
    const std::string path = prepareSettingsPath();
    const std::string text = "[Window]\r\nPOSX=5\r\n";
    const fs::path target = root_ / "elsewhere";
    const struct {
        const char* name;
        std::function<void()> plant;
        bool read;  // its settings are read at start
    } cases[] = {
        {"a link to another file",
         [&] {
             writeAll(target, text);
             fs::create_symlink(target, path);
         },
         true},
        {"read-only for its owner",
         [&] {
             writeAll(path, text);
             fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
         },
         true},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, false},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
             fs::create_symlink(target, path);
         },
         false},
        {"a folder", [&] { fs::create_directory(path); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        // symlink_status reports a link as a link, so the check shows that the link itself was not
        // replaced by a file.
        const auto before = fs::symlink_status(path).type();
        // The link target's text is captured so the test can show that no write went through the
        // link.
        const std::string targetBefore = fs::is_regular_file(target) ? test::fileText(target) : "";

        // In the cases that are not read, the load gives the default posX of 0 and returns instead
        // of blocking on the FIFO.
        EXPECT_EQ(loadWithoutHanging(path).posX, c.read ? 5 : 0);
        EXPECT_FALSE(saveSettings(path, {6, 7, 8, 9, 0}));
        EXPECT_EQ(fs::symlink_status(path).type(), before);
        if (fs::is_regular_file(fs::symlink_status(path))) {
            EXPECT_EQ(test::fileText(path), text);
        }
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(test::fileText(target), targetBefore);
        }
        EXPECT_EQ(filesInFolder(), 1u) << "a temporary file was left behind";
        // Each case's file, link or folder is removed so the next case starts with nothing at the
        // path.
        fs::remove_all(path);
        fs::remove(target);
    }
}

// Started as root with the user's own configuration folder (sudo -E), the program must not
// replace the user's file with one of root's.
TEST_F(SettingsFile, AFileOfAnotherUserIsLeftAsItWas) {
    // Only root can give a file to another user, so without root the test is skipped.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to give a file to another user";
    }
    const std::string path = prepareSettingsPath();
    writeAll(path, "[Window]\r\nPOSX=5\r\n");
    // The file is given uid and gid 65534, which are not root's, while the test itself runs as
    // root.
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    // The file is still read; only replacing it is refused.
    EXPECT_EQ(loadSettings(path).posX, 5);
    EXPECT_FALSE(saveSettings(path, {6, 7, 8, 9, 0}));
    EXPECT_EQ(test::fileText(path), "[Window]\r\nPOSX=5\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
}

}  // namespace
}  // namespace tarnel
