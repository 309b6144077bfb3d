#include <gtest/gtest.h>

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
