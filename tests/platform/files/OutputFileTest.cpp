#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files/OutputFile.h"

namespace tarnel {
namespace {

class OutputFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "output-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string contentsOf(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    EXPECT_EQ(contentsOf(path), text);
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
    for (const bool existed : {true, false}) {
        const std::string path = dir_ / "log";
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
            EXPECT_EQ(contentsOf(path), old);
        }
        const auto files = std::distance(std::filesystem::directory_iterator(dir_),
                                         std::filesystem::directory_iterator());
        EXPECT_EQ(files, existed ? 1 : 0) << "a temporary file was left behind";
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
    EXPECT_EQ(contentsOf(real), "new");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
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
