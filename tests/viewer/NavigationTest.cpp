#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "viewer/Navigation.h"

namespace tarnel::viewer {
namespace {

SampleTimes timesOf(const std::vector<double>& values) {
    return {values.size(), [&values](std::size_t i) { return values.at(i); }};
}

// One sample a second from 1000 on, with a gap of an hour after the 50th.
std::vector<double> withGap() {
    std::vector<double> t;
    for (int i = 0; i < 100; ++i) {
        t.push_back(1000.0 + i + (i >= 50 ? 3600.0 : 0.0));
    }
    return t;
}

TEST(LastSampleAtOrBefore, FindsTheLastOfEqualTimesAndNoneBeforeTheFirst) {
    const std::vector<double> t = {10, 11, 11, 11, 15, 20};
    struct Case {
        double at;
        std::optional<std::size_t> sample;
    };
    for (const Case& c : {Case{9.5, std::nullopt}, Case{10, 0}, Case{10.9, 0}, Case{11, 3},
                          Case{14, 3}, Case{15, 4}, Case{19.99, 4}, Case{20, 5}, Case{1e9, 5}}) {
        EXPECT_EQ(lastSampleAtOrBefore(timesOf(t), c.at), c.sample) << c.at;
    }
    EXPECT_EQ(lastSampleAtOrBefore(timesOf({}), 5), std::nullopt);
}

TEST(Navigation, ZoomKeepsTheAnchorInPlaceWithinTheMinimumAndTheWholeLog) {
    const auto values = withGap();
    const SampleTimes t = timesOf(values);
    Navigation nav;
    nav.showAll(t);
    EXPECT_DOUBLE_EQ(nav.state().from, 1000);
    EXPECT_DOUBLE_EQ(nav.state().to, 4699);
    EXPECT_EQ(nav.state().cursor, 99u);

    // The anchor at a quarter of the view stays at a quarter.
    const double anchor = 1000 + 3699.0 / 4;
    nav.zoomAround(t, anchor, 0.5);
    const double span = nav.state().to - nav.state().from;
    EXPECT_DOUBLE_EQ(span, 3699.0 / 2);
    EXPECT_DOUBLE_EQ((anchor - nav.state().from) / span, 0.25);

    for (int i = 0; i < 40; ++i) {
        nav.zoomAround(t, nav.state().to, 0.5);
    }
    EXPECT_NEAR(nav.state().to - nav.state().from, kMinSpanSeconds, 1e-9);
    EXPECT_NEAR(nav.state().to, anchor + 3699.0 / 2 * 0.75, 1e-9);

    for (int i = 0; i < 40; ++i) {
        nav.zoomAround(t, nav.state().from, 2);
    }
    EXPECT_DOUBLE_EQ(nav.state().from, 1000);
    EXPECT_DOUBLE_EQ(nav.state().to, 4699);
}

TEST(Navigation, PanStopsAtTheEnds) {
    const auto values = withGap();
    const SampleTimes t = timesOf(values);
    Navigation nav;
    nav.showAll(t);
    nav.zoomAround(t, 1000, 0.01);  // 36.99 s from the first sample
    nav.panBy(t, -500);
    EXPECT_DOUBLE_EQ(nav.state().from, 1000);
    nav.panBy(t, 10);
    EXPECT_DOUBLE_EQ(nav.state().from, 1010);
    nav.panBy(t, 1e6);
    EXPECT_DOUBLE_EQ(nav.state().to, 4699);
}

TEST(Navigation, KeysMoveTheCursorAndTheViewFollowsIt) {
    const auto values = withGap();
    const SampleTimes t = timesOf(values);
    Navigation nav;
    nav.showAll(t);
    nav.zoomAround(t, 1000, 20.0 / 3699);  // 1000 .. 1020
    nav.home(t);
    EXPECT_EQ(nav.state().cursor, 0u);
    EXPECT_DOUBLE_EQ(nav.state().from, 1000);

    nav.step(t, -1);  // stays on the first sample
    EXPECT_EQ(nav.state().cursor, 0u);
    nav.step(t, 25);  // past the right edge: the view follows
    EXPECT_EQ(nav.state().cursor, 25u);
    EXPECT_DOUBLE_EQ(nav.state().to, 1025);
    EXPECT_DOUBLE_EQ(nav.state().from, 1005);

    // Across the gap one step is one sample, not an hour of empty time.
    nav.step(t, 49 - 25);
    nav.step(t, 1);
    EXPECT_EQ(nav.state().cursor, 50u);
    EXPECT_DOUBLE_EQ(nav.state().to, 4650);

    // Twenty seconds back lands in the gap: the cursor goes to the last sample before it, and
    // the view to the cursor.
    nav.page(t, -1);
    EXPECT_EQ(nav.state().cursor, 49u);
    EXPECT_DOUBLE_EQ(nav.state().from, 1049);
    EXPECT_DOUBLE_EQ(nav.state().to - nav.state().from, 20);

    nav.end(t);
    EXPECT_EQ(nav.state().cursor, 99u);
    EXPECT_DOUBLE_EQ(nav.state().to, 4699);
    nav.step(t, 1);
    EXPECT_EQ(nav.state().cursor, 99u);
}

TEST(Navigation, GoToTimeLandsOnTheLastSampleAtOrBeforeAndCentresIt) {
    const auto values = withGap();
    const SampleTimes t = timesOf(values);
    Navigation nav;
    nav.showAll(t);
    nav.zoomAround(t, 1000, 20.0 / 3699);
    ASSERT_TRUE(nav.goToTime(t, 3000));  // in the gap
    EXPECT_EQ(nav.state().cursor, 49u);
    EXPECT_DOUBLE_EQ(nav.state().from, 1039);
    EXPECT_DOUBLE_EQ(nav.state().to, 1059);
    ASSERT_TRUE(nav.goToTime(t, 4660.5));
    EXPECT_EQ(nav.state().cursor, 60u);

    EXPECT_FALSE(nav.goToTime(t, 999));
    EXPECT_EQ(nav.state().cursor, 60u);
}

TEST(Navigation, AGrowingLogKeepsAWholeViewWholeAndAViewAtTheEndFollowing) {
    std::vector<double> values = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    const SampleTimes before = timesOf(values);
    Navigation nav;
    nav.showAll(before);

    for (int i = 12; i < 100; ++i) {
        values.push_back(i);
    }
    nav.grew(timesOf(values), 12);
    EXPECT_DOUBLE_EQ(nav.state().from, 0);
    EXPECT_DOUBLE_EQ(nav.state().to, 99);
    EXPECT_EQ(nav.state().cursor, 99u);

    nav.zoomAround(timesOf(values), 99, 0.2);  // the end in view
    const double span = nav.state().to - nav.state().from;
    for (int i = 100; i < 150; ++i) {
        values.push_back(i);
    }
    nav.grew(timesOf(values), 100);
    EXPECT_DOUBLE_EQ(nav.state().to, 149);
    EXPECT_DOUBLE_EQ(nav.state().to - nav.state().from, span);
    EXPECT_EQ(nav.state().cursor, 149u);

    nav.home(timesOf(values));  // away from the end: new samples do not move it
    const double from = nav.state().from;
    values.push_back(150);
    nav.grew(timesOf(values), 150);
    EXPECT_DOUBLE_EQ(nav.state().from, from);
    EXPECT_EQ(nav.state().cursor, 0u);
}

}  // namespace
}  // namespace tarnel::viewer
