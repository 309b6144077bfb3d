// The ring of the current watch's records, the two series the graph draws beside them, and the
// graph's scale ceilings. Its storage is taken once at construction and never resized.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/watch/GraphScale.h"
#include "engine/watch/SampleRecord.h"
#include "engine/watch/WatchTexts.h"

namespace tarnel {

// What an append asks of its owner, who holds the graph.
struct AppendResult {
    // The quantity's ceiling grew: set the graph's range to 0..ceiling, then Redraw it with
    // redrawNewest (-1 before slot 0) and redrawWrapped, both as they were before this record.
    bool ceilingRaised = false;
    double ceiling = 0;
    std::int32_t redrawNewest = 0;
    bool redrawWrapped = false;
    // The text of the scale label; empty when the quantity is outside the box (the label stays).
    ShortText scaleText;
};

class SampleHistory {
  public:
    static constexpr std::int32_t kCapacity = 10000;

    SampleHistory();  // allocates the storage and resets it

    // Records and series to zero, ceilings to their reset values, position 0, not wrapped.
    void reset();
    // Feeds the series of q at slot position, grows q's ceiling when its new value calls for it,
    // stores the record there and advances. Allocates nothing.
    AppendResult append(const SampleRecord& record, GraphQuantity q);

    std::span<const SampleRecord, kCapacity> records() const;
    // Writable: a new choice of quantity rebuilds them and the graph reads them by pointer.
    std::span<std::int64_t, kCapacity> mainSeries();
    std::span<std::int64_t, kCapacity> subSeries();
    std::span<const std::int64_t, kCapacity> mainSeries() const;
    std::span<const std::int64_t, kCapacity> subSeries() const;
    // The slot the next record goes to; until wrapped the records are slots 0..position-1.
    std::int32_t position() const { return position_; }
    // Every slot holds a record and the oldest is at position.
    bool wrapped() const { return wrapped_; }
    ScaleCeilings& ceilings() { return ceilings_; }
    const ScaleCeilings& ceilings() const { return ceilings_; }

  private:
    std::unique_ptr<SampleRecord[]> records_;
    std::unique_ptr<std::int64_t[]> mainSeries_;
    std::unique_ptr<std::int64_t[]> subSeries_;
    std::int32_t position_ = 0;
    bool wrapped_ = false;
    ScaleCeilings ceilings_;
};

}  // namespace tarnel
