#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/settings/SettingsFile.h"

namespace tarnel {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A configuration folder of its own for each test.
class SettingsFile : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarnel-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        configHome_ = root_ / "config";
        ::setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_CONFIG_HOME");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    fs::path settingsFolder() const { return configHome_ / "Orvane" / "Tarnel"; }
    std::size_t filesInFolder() const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(settingsFolder())) {
            ++n;
        }
        return n;
    }

    fs::path root_;
    fs::path configHome_;
};

TEST_F(SettingsFile, FirstRunCreatesTheFoldersThenWritesAllFiveKeys) {
    const std::string path = prepareSettingsPath();
    EXPECT_EQ(path, (settingsFolder() / "Tarnel.ini").string());
    EXPECT_TRUE(fs::is_directory(settingsFolder()));
    EXPECT_FALSE(fs::exists(path));

    const Settings first = loadSettings(path);
    EXPECT_EQ(first.posX, 0);
    EXPECT_EQ(first.posY, 0);
    EXPECT_EQ(first.trayIcon, 1);

    ASSERT_TRUE(saveSettings(path, {-20, 40, 820, 790, 1}));
    EXPECT_EQ(readAll(path),
              "[Window]\r\nPOSX=0\r\nPOSY=40\r\nSIZEX=820\r\nSIZEY=790\r\nTRAYICON=1\r\n");
    const Settings again = loadSettings(path);
    EXPECT_EQ(again.posX, 0);
    EXPECT_EQ(again.posY, 40);
    EXPECT_EQ(again.trayIcon, 1);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SettingsFile, AGarbledFileStartsWithDefaultsAndKeepsItsOtherSections) {
    const std::string path = prepareSettingsPath();
    writeAll(path, "[Window]\nPOSX=left\nTRAYICON=yes\n[Mine]\nkeep=1\n");
    const Settings read = loadSettings(path);
    EXPECT_EQ(read.posX, 0);
    EXPECT_EQ(read.trayIcon, 1);

    ASSERT_TRUE(saveSettings(path, {3, 4, 5, 6, 0}));
    EXPECT_EQ(readAll(path),
              "[Window]\r\nPOSX=3\r\nTRAYICON=0\r\nPOSY=4\r\nSIZEX=5\r\nSIZEY=6\r\n[Mine]\r\n"
              "keep=1\r\n");
}

TEST_F(SettingsFile, AFailedWriteLeavesTheOldFileWhole) {
    const std::string path = prepareSettingsPath();
    const std::string old = "[Window]\r\nPOSX=1\r\n[Other]\r\n" + std::string(200, 'x') + "\r\n";
    writeAll(path, old);

    // Files may not grow past 64 bytes: the new file's write fails half way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = saveSettings(path, {7, 8, 9, 10, 0});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readAll(path), old);
    EXPECT_EQ(filesInFolder(), 1u);
}

TEST_F(SettingsFile, ALinkedFileIsWrittenWhereTheLinkPoints) {
    const std::string path = prepareSettingsPath();
    const fs::path real = root_ / "dotfiles-Tarnel.ini";
    writeAll(real, "[Window]\r\nPOSX=5\r\n");
    fs::create_symlink(real, path);

    ASSERT_TRUE(saveSettings(path, {6, 7, 8, 9, 1}));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(loadSettings(real.string()).posX, 6);
}

TEST_F(SettingsFile, AReplacedFileKeepsItsPermissions) {
    const std::string path = prepareSettingsPath();
    writeAll(path, "[Window]\r\nPOSX=5\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    ASSERT_TRUE(saveSettings(path, {6, 7, 8, 9, 1}));
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(loadSettings(path).posX, 6);
}

TEST_F(SettingsFile, SomethingElseAtThePathIsNeitherReadNorReplaced) {
    const std::string path = prepareSettingsPath();
    fs::create_directory(path);
    EXPECT_EQ(loadSettings(path).trayIcon, 1);
    EXPECT_FALSE(saveSettings(path, {1, 2, 3, 4, 0}));
    EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace
}  // namespace tarnel
