// The texts of the watch's fields. Pure; the tick and its owners use them.
#pragma once

#include <array>
#include <cstdint>

#include "engine/watch/SampleRecord.h"
#include "engine/watch/ShortText.h"
#include "engine/watch/WatchField.h"

namespace tarnel {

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
