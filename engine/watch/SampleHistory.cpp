/*
 * Keeps the last kCapacity records in a ring, with the chosen quantity's main and sub values per
 * slot and the scale ceilings per group. Each append writes the record and the quantity's values
 * at the current position. It raises the group's ceiling to a nice top of the new value and
 * reports when it grew, so the caller can redraw older points, then advances, wrapping to slot 0.
 */
#include "engine/watch/SampleHistory.h"

#include <algorithm>
#include <optional>

#include "engine/watch/GraphScale.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {
namespace {

constexpr auto kSlots = static_cast<std::size_t>(SampleHistory::kCapacity);

// One quantity's values of a record for the series and its ceiling; a series without a value
// keeps what its slot held.
struct Feed {
    std::int64_t main = 0;
    std::optional<std::int64_t> sub;
    double scaleValue = 0;  // unused for the percentages, whose top is fixed
};

std::int64_t truncated(double v) {
    return truncateTo<std::int64_t>(v);
}

Feed feedOf(const SampleRecord& r, GraphQuantity q) {
    switch (q) {
        case GraphQuantity::Cpu:
            // Main is kernel plus user, widened to 64 bits before adding; sub is the kernel part
            // alone.
            return {std::int64_t{r.cpuKernel} + r.cpuUser, r.cpuKernel, 0};
        case GraphQuantity::Memory:
            // The memory quantities scale to their peak, so the top covers the higher of the two
            // lines.
            return {r.memUsage, r.memPeak, static_cast<double>(r.memPeak)};
        case GraphQuantity::PageFile:
            return {r.pageFileUsage, r.pageFilePeak, static_cast<double>(r.pageFilePeak)};
        case GraphQuantity::IoRead:
            return {r.ioRead, std::nullopt, static_cast<double>(r.ioRead)};
        case GraphQuantity::IoWrite:
            return {r.ioWrite, std::nullopt, static_cast<double>(r.ioWrite)};
        case GraphQuantity::IoOther:
            return {r.ioOther, std::nullopt, static_cast<double>(r.ioOther)};
        case GraphQuantity::PerfCpu:
            return {truncated(r.perfCpu), truncated(r.perfCpuKernel), 0};
        case GraphQuantity::PerfDiskRead:
            return {truncated(r.perfDiskRead), std::nullopt, r.perfDiskRead};
        case GraphQuantity::PerfDiskWrite:
            return {truncated(r.perfDiskWrite), std::nullopt, r.perfDiskWrite};
        case GraphQuantity::PerfDiskActive:
            return {truncated(r.perfDiskActive), std::nullopt, 0};
        case GraphQuantity::PerfPhysMem:
            return {truncated(r.perfPhysMem), std::nullopt, r.perfPhysMem};
        case GraphQuantity::PerfPageFile:
            return {truncated(r.perfPageFile), std::nullopt, r.perfPageFile};
        case GraphQuantity::PerfPagesIn:
            // The page rates are truncated to 32 bits, then widened.
            return {truncateTo<std::int32_t>(r.perfPagesIn), std::nullopt, r.perfPagesIn};
        case GraphQuantity::PerfPagesOut:
            return {truncateTo<std::int32_t>(r.perfPagesOut), std::nullopt, r.perfPagesOut};
    }
    // Only for a value outside the enumerators, which append never passes here.
    return {};
}

}  // namespace

// The three arrays live on the heap, kCapacity slots each, and start value-initialized to zeros.
SampleHistory::SampleHistory()
    : records_(std::make_unique<SampleRecord[]>(kSlots)),
      mainSeries_(std::make_unique<std::int64_t[]>(kSlots)),
      subSeries_(std::make_unique<std::int64_t[]>(kSlots)) {}

void SampleHistory::reset() {
    // Reset also restores the default ceilings and the start position, so the next append writes
    // slot 0 with no wrap reported.
    std::fill_n(records_.get(), kSlots, SampleRecord{});
    std::fill_n(mainSeries_.get(), kSlots, 0);
    std::fill_n(subSeries_.get(), kSlots, 0);
    ceilings_ = ScaleCeilings{};
    position_ = 0;
    wrapped_ = false;
}

AppendResult SampleHistory::append(const SampleRecord& record, GraphQuantity q) {
    AppendResult result;
    const auto slot = static_cast<std::size_t>(position_);
    // A quantity outside the box stores no series value and leaves scaleText empty, but its record
    // is still kept.
    if (const auto group = ceilingGroupOf(q)) {
        const Feed feed = feedOf(record, q);
        mainSeries_[slot] = feed.main;
        if (feed.sub) {
            subSeries_[slot] = *feed.sub;
        }
        // Example: a memory peak of 1200 against a ceiling of 1000 rounds to 2500 and raises the
        // ceiling.
        if (*group != CeilingGroup::Processor &&
            ceilings_.raise(*group, niceCeiling(feed.scaleValue))) {
            result.ceilingRaised = true;
            result.ceiling = ceilings_[*group];
            // This is the last slot written before this one, which is -1 when this append writes
            // slot 0; redrawWrapped tells whether the slots past it hold older points too.
            result.redrawNewest = position_ - 1;
            result.redrawWrapped = wrapped_;
        }
        // The label is rewritten on every append, whether or not the ceiling grew.
        result.scaleText = scaleText(q, ceilings_[*group], ScaleTextWriter::Append);
    }
    // The record goes into the same slot as its series values, whatever the quantity.
    records_[slot] = record;
    // After slot kCapacity - 1 the next append overwrites slot 0, and wrapped_ stays true until
    // reset.
    if (++position_ == kCapacity) {
        position_ = 0;
        wrapped_ = true;
    }
    return result;
}

std::span<const SampleRecord, SampleHistory::kCapacity> SampleHistory::records() const {
    // Views over the whole ring in slot order, not time order: after a wrap, the oldest record
    // sits at the next slot to be written.
    return std::span<const SampleRecord, kCapacity>(records_.get(), kSlots);
}

std::span<std::int64_t, SampleHistory::kCapacity> SampleHistory::mainSeries() {
    return std::span<std::int64_t, kCapacity>(mainSeries_.get(), kSlots);
}

std::span<std::int64_t, SampleHistory::kCapacity> SampleHistory::subSeries() {
    return std::span<std::int64_t, kCapacity>(subSeries_.get(), kSlots);
}

std::span<const std::int64_t, SampleHistory::kCapacity> SampleHistory::mainSeries() const {
    return std::span<const std::int64_t, kCapacity>(mainSeries_.get(), kSlots);
}

std::span<const std::int64_t, SampleHistory::kCapacity> SampleHistory::subSeries() const {
    return std::span<const std::int64_t, kCapacity>(subSeries_.get(), kSlots);
}

}  // namespace tarnel
