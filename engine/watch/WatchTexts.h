// The texts of a watch's figures: short texts composed without allocating, thousands separators,
// truncation toward zero, and the texts of the watch's fields. Pure; the tick, its owners and the
// log use them.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/watch/SampleRecord.h"

namespace tarnel {

// A short text composed into a fixed buffer, so that the texts of a watch tick allocate nothing.
struct ShortText {
    std::array<char, 40> chars{};
    std::size_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
    bool empty() const { return length == 0; }
};

// printf into a ShortText, cut to fit.
ShortText printShort(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Decimal text of v with a "," between groups of three digits: -1234567 gives -1,234,567.
// Writes into out (at least 27 bytes) and returns the length; no allocation.
std::size_t formatThousands(std::int64_t v, char* out);
std::string formatThousands(std::int64_t v);

// Double to integer toward zero, as the graph's series and scale texts need it. A value outside
// the target type saturates and NaN gives 0, where a plain cast would be undefined.
template <typename Int>
Int truncateTo(double v) {
    if (std::isnan(v)) {
        return 0;
    }
    // Both bounds are powers of two, so they convert to double exactly.
    constexpr double kLow = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double kHigh = -kLow;
    if (v <= kLow) {
        return std::numeric_limits<Int>::min();
    }
    if (v >= kHigh) {
        return std::numeric_limits<Int>::max();
    }
    return static_cast<Int>(v);
}

// The fields a watch's owner shows of its target. A window maps them to its controls.
enum class WatchField : std::uint8_t {
    // Texts of a running watch.
    Pid,
    ModulePath,
    Elapsed,
    // The process values, in the order processValueTexts gives them.
    CpuTotal,
    CpuKernel,
    CpuUser,
    CpuTotalSeconds,
    CpuKernelSeconds,
    CpuUserSeconds,
    MemUsage,
    MemPeak,
    MemDeltaUsage,
    MemDeltaPeak,
    PageFileUsage,
    PageFilePeak,
    PageFileDeltaUsage,
    PageFileDeltaPeak,
    IoRead,
    IoWrite,
    IoOther,
    IoDeltaRead,
    IoDeltaWrite,
    IoDeltaOther,
};

inline constexpr std::size_t kWatchFieldCount =
    static_cast<std::size_t>(WatchField::IoDeltaOther) + 1;

ShortText pidText(std::int32_t pid);  // "%d"

// Whole seconds from the start tick to now, the tick difference read as signed 32-bit.
std::int32_t elapsedSeconds(std::uint64_t nowMs, std::uint64_t startMs);
// "%d:%02d:%02d", hours unlimited: 3725 gives 1:02:05, 360000 gives 100:00:00.
ShortText elapsedText(std::int32_t seconds);

struct FieldText {
    WatchField field = WatchField::Pid;
    ShortText text;
};

// The record's process values in the order they are written: processor percentages ("%d") and
// seconds ("%0.3f") as kernel + user, kernel, user; then memory, page-file and input/output
// figures and their deltas with thousands separators.
std::array<FieldText, 20> processValueTexts(const SampleRecord& r);

}  // namespace tarnel
