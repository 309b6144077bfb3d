// Whole-file reads of kernel text files into one reused buffer, so repeated reads allocate nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnel::linux_platform {

class ReadBuffer {
  public:
    explicit ReadBuffer(std::size_t initialSize = 4096);

    // The whole content of fd read from offset 0 (the kernel regenerates its text there), valid
    // until the next read; nullopt on an error or a file larger than the cap.
    std::optional<std::string_view> readWhole(int fd);

    // As readWhole for a file opened relative to dirFd for this one read.
    std::optional<std::string_view> readWholeAt(int dirFd, const char* name);

    // Read to its end from the start: for kernel files of many records (maps, vmstat, diskstats,
    // cpuinfo), of which one read may hand out only about a page.
    std::optional<std::string_view> readAll(int fd);
    std::optional<std::string_view> readToEndAt(int dirFd, const char* name);

  private:
    // Doubles the buffer; false at the cap or when memory runs out.
    bool grow();

    std::vector<char> bytes_;
};

}  // namespace tarnel::linux_platform
