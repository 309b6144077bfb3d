// Moving through a log's time: which stretch of the time axis is shown and which sample the
// cursor stands on. Pure arithmetic over the samples' times, which never decrease.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace tarnel::viewer {

// The samples' times in seconds, oldest first; a log that is still being read grows between
// calls.
struct SampleTimes {
    std::size_t count = 0;
    std::function<double(std::size_t)> at;
};

// The last sample at or before t; none when t lies before the first.
std::optional<std::size_t> lastSampleAtOrBefore(const SampleTimes& times, double t);

struct ViewState {
    double from = 0;  // the shown stretch of the time axis, from < to
    double to = 1;
    std::optional<std::size_t> cursor;  // none until a sample is pointed at or stepped to
};

// The shortest stretch that is shown: a few seconds, so that a zoom stops where single samples
// stand well apart.
inline constexpr double kMinSpanSeconds = 10.0;

class Navigation {
  public:
    const ViewState& state() const { return state_; }

    // Shows the whole log as far as it is known; the cursor goes to its last sample.
    void showAll(const SampleTimes& times);
    // The log grew (a file still being read, a running watch): a view of the whole log stays
    // whole, a view that reaches the end keeps the newest sample in sight, any other stays put.
    void grew(const SampleTimes& times, std::size_t countBefore);
    // The oldest samples are gone (a full history moved on): the cursor keeps its sample, or
    // takes the oldest left when its own is gone.
    void dropOldest(const SampleTimes& times, std::size_t dropped);

    // factor < 1 narrows the shown stretch around anchor, a time that keeps its place.
    void zoomAround(const SampleTimes& times, double anchor, double factor);
    void zoomAroundCursor(const SampleTimes& times, double factor);
    void panBy(const SampleTimes& times, double seconds);
    // The cursor moves by samples (arrow keys), the view follows when it leaves it.
    void step(const SampleTimes& times, long samples);
    // One shown stretch back or forth, cursor and view together.
    void page(const SampleTimes& times, int pages);
    void home(const SampleTimes& times);
    void end(const SampleTimes& times);
    // The cursor lands on the last sample at or before t and is brought into the middle of the
    // view; false (nothing moves) when the log begins after t.
    bool goToTime(const SampleTimes& times, double t);
    void setCursor(const SampleTimes& times, std::size_t sample);

  private:
    // Keeps the span within the log and at least kMinSpanSeconds, and the stretch inside the log.
    void clampView(const SampleTimes& times);
    void bringCursorIntoView(const SampleTimes& times);
    void centreOn(const SampleTimes& times, double t);

    ViewState state_;
};

}  // namespace tarnel::viewer
