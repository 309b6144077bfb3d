// A tool-help snapshot: the modules and heaps of one process as they were when it was taken. It
// owns its records, so it ends with its scope and needs no closing call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/MemoryRecords.h"

namespace tarnel {

inline constexpr std::uint32_t TH32CS_SNAPHEAPLIST = 0x1;
inline constexpr std::uint32_t TH32CS_SNAPMODULE = 0x8;
// Also asks for processes and threads, which this layer does not take.
inline constexpr std::uint32_t TH32CS_SNAPALL = 0xF;

class ToolhelpSnapshot {
  public:
    // A failed snapshot.
    ToolhelpSnapshot() = default;
    ToolhelpSnapshot(std::vector<MODULEENTRY32> modules, std::vector<HEAPLIST32> heapLists)
        : valid_(true), modules_(std::move(modules)), heapLists_(std::move(heapLists)) {}

    explicit operator bool() const { return valid_; }

  private:
    friend class Platform;

    // Copies record `at` and moves the cursor past it; false past the last record.
    template <class Record>
    static bool deliver(const std::vector<Record>& records, std::size_t at, std::size_t& cursor,
                        Record* out) {
        if (out == nullptr || at >= records.size()) {
            return false;
        }
        *out = records[at];
        cursor = at + 1;
        return true;
    }

    bool valid_ = false;
    std::vector<MODULEENTRY32> modules_;
    std::vector<HEAPLIST32> heapLists_;
    std::size_t nextModule_ = 0;
    std::size_t nextHeapList_ = 0;
};

}  // namespace tarnel
