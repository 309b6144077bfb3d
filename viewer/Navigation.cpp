/*
 * Keeps the chart's view as a time window from..to, with an optional cursor on a sample index,
 * against ascending sample times. Each move changes state_ and ends in clampView, which keeps the
 * span between kMinSpanSeconds and the whole recording and keeps the window between the first and
 * last sample. Cursor moves pass through bringCursorIntoView or centreOn first.
 * lastSampleAtOrBefore is the binary search that step, page and goToTime use to turn a time into a
 * sample.
 */
#include "viewer/Navigation.h"

#include <algorithm>

namespace tarnel::viewer {

// For times 1, 2, 4: t = 3 gives 1, t = 4 gives 2, and t = 0.5 gives none. Among equal times, the
// last one is returned.
std::optional<std::size_t> lastSampleAtOrBefore(const SampleTimes& times, double t) {
    // The first sample after t, by halving.
    std::size_t low = 0;
    std::size_t high = times.count;
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (times.at(middle) <= t) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low == 0) {
        return std::nullopt;
    }
    return low - 1;
}

void Navigation::showAll(const SampleTimes& times) {
    if (times.count == 0) {
        return;
    }
    state_.from = times.at(0);
    // A single sample still gets a span of kMinSpanSeconds.
    state_.to = std::max(times.at(times.count - 1), state_.from + kMinSpanSeconds);
    state_.cursor = times.count - 1;
}

void Navigation::grew(const SampleTimes& times, std::size_t countBefore) {
    // The first rows to arrive are shown whole with the cursor on the last.
    if (countBefore == 0) {
        showAll(times);
        return;
    }
    if (times.count <= countBefore) {
        return;
    }
    const double lastBefore = times.at(countBefore - 1);
    // A view that covered every old sample widens to include the new ones; a view that only
    // reached the old end slides forward with its span kept.
    const bool whole = state_.from <= times.at(0) && state_.to >= lastBefore;
    const bool atEnd = state_.to >= lastBefore;
    // The cursor follows new samples only when it sat on the last one and the view was following.
    const bool cursorOnLast = state_.cursor == countBefore - 1;
    if (whole) {
        state_.from = times.at(0);
        state_.to = std::max(times.at(times.count - 1), state_.from + kMinSpanSeconds);
    } else if (atEnd) {
        const double span = state_.to - state_.from;
        state_.to = times.at(times.count - 1);
        state_.from = state_.to - span;
    }
    if (cursorOnLast && (whole || atEnd)) {
        state_.cursor = times.count - 1;
    }
    clampView(times);
}

void Navigation::dropOldest(const SampleTimes& times, std::size_t dropped) {
    if (state_.cursor) {
        // The cursor moves down by the rows dropped, and a cursor inside them goes to 0: cursor 10
        // with 4 dropped gives 6, and cursor 5 with 8 dropped gives 0.
        state_.cursor = *state_.cursor > dropped ? *state_.cursor - dropped : 0;
    }
    clampView(times);
}

void Navigation::clampView(const SampleTimes& times) {
    if (times.count == 0) {
        return;
    }
    const double first = times.at(0);
    const double last = times.at(times.count - 1);
    const double full = std::max(last - first, kMinSpanSeconds);
    const double span = std::clamp(state_.to - state_.from, kMinSpanSeconds, full);
    // With samples from 0 to 100 s and a view of 90 to 130, the span stays 40 and `from` becomes
    // 60. When the recording is shorter than the minimum span, the outer max keeps `from` at the
    // first sample.
    double from = std::clamp(state_.from, first, std::max(first, last - span));
    state_.from = from;
    state_.to = from + span;
}

void Navigation::zoomAround(const SampleTimes& times, double anchor, double factor) {
    if (times.count == 0 || factor <= 0) {
        return;
    }
    const double span = state_.to - state_.from;
    const double full = std::max(times.at(times.count - 1) - times.at(0), kMinSpanSeconds);
    const double newSpan = std::clamp(span * factor, kMinSpanSeconds, full);
    // The anchor keeps its share of the view: in a view from 0 to 100, anchor 25 with factor 0.8
    // gives 5 to 85. A zero span centres the anchor.
    const double share = span > 0 ? (anchor - state_.from) / span : 0.5;
    state_.from = anchor - share * newSpan;
    state_.to = state_.from + newSpan;
    clampView(times);
}

void Navigation::zoomAroundCursor(const SampleTimes& times, double factor) {
    // The cursor's time is used while it is set and in range, and otherwise the middle of the
    // view.
    const double anchor = state_.cursor && *state_.cursor < times.count
                              ? times.at(*state_.cursor)
                              : (state_.from + state_.to) / 2;
    zoomAround(times, anchor, factor);
}

void Navigation::panBy(const SampleTimes& times, double seconds) {
    state_.from += seconds;
    state_.to += seconds;
    clampView(times);
}

void Navigation::step(const SampleTimes& times, long samples) {
    if (times.count == 0) {
        return;
    }
    long at = 0;
    if (state_.cursor) {
        at = static_cast<long>(*state_.cursor) + samples;
    } else {
        // The first step starts from the samples in view.
        const auto last = lastSampleAtOrBefore(times, samples < 0 ? state_.to : state_.from);
        at = last ? static_cast<long>(*last) : 0;
    }
    at = std::clamp(at, 0L, static_cast<long>(times.count) - 1);
    state_.cursor = static_cast<std::size_t>(at);
    bringCursorIntoView(times);
}

void Navigation::page(const SampleTimes& times, int pages) {
    if (times.count == 0) {
        return;
    }
    // Each page is one view span, and the cursor moves by the same time, landing on the last
    // sample at or before it.
    const double shift = (state_.to - state_.from) * pages;
    panBy(times, shift);
    if (state_.cursor) {
        const auto landed = lastSampleAtOrBefore(times, times.at(*state_.cursor) + shift);
        // Landing before the first sample puts the cursor on the first.
        state_.cursor = landed.value_or(0);
        bringCursorIntoView(times);
    }
}

void Navigation::home(const SampleTimes& times) {
    if (times.count == 0) {
        return;
    }
    const double span = state_.to - state_.from;
    state_.from = times.at(0);
    // The span is kept and clampView trims it to the recording.
    state_.to = state_.from + span;
    state_.cursor = 0;
    clampView(times);
}

void Navigation::end(const SampleTimes& times) {
    if (times.count == 0) {
        return;
    }
    const double span = state_.to - state_.from;
    state_.to = times.at(times.count - 1);
    state_.from = state_.to - span;
    state_.cursor = times.count - 1;
    clampView(times);
}

bool Navigation::goToTime(const SampleTimes& times, double t) {
    const auto landed = lastSampleAtOrBefore(times, t);
    // A time before every sample, or with no samples, changes nothing and reports false.
    if (!landed) {
        return false;
    }
    state_.cursor = *landed;
    centreOn(times, times.at(*landed));
    return true;
}

void Navigation::setCursor(const SampleTimes& times, std::size_t sample) {
    if (times.count > 0) {
        // The cursor is clamped to the last sample; with no samples it is left as it was.
        state_.cursor = std::min(sample, times.count - 1);
    }
}

void Navigation::bringCursorIntoView(const SampleTimes& times) {
    // Each caller here sets the cursor before this runs.
    const double t = times.at(*state_.cursor);
    const double span = state_.to - state_.from;
    // The view moves just far enough to put the cursor on its nearer edge.
    if (t < state_.from) {
        state_.from = t;
        state_.to = t + span;
    } else if (t > state_.to) {
        state_.to = t;
        state_.from = t - span;
    }
    clampView(times);
}

void Navigation::centreOn(const SampleTimes& times, double t) {
    const double span = state_.to - state_.from;
    state_.from = t - span / 2;
    state_.to = state_.from + span;
    clampView(times);
}

}  // namespace tarnel::viewer
