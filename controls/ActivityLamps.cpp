/*
 * Each lamp has a rule that holds the snapshot rate it reads, through a member pointer, and its
 * heavy and light colours. lampColour picks a colour from the rate. activityFlags sets a lamp's
 * flag when that colour is not idle, so the flags match what the lamps paint.
 */
#include "controls/ActivityLamps.h"

#include <cstddef>
#include <initializer_list>

namespace tarnel {
namespace {

constexpr double kHeavyRate = 1048576.0;

struct LampRule {
    double PerfSnapshot::*rate;
    Rgb heavy;
    Rgb light;
    ActivityFlag flag;
};

// Indexed by Lamp.
constexpr LampRule kRules[] = {
    {&PerfSnapshot::diskReadRate, {0, 0, 255}, {0, 255, 255}, DiskRead},
    {&PerfSnapshot::diskWriteRate, {255, 0, 0}, {255, 200, 0}, DiskWrite},
    {&PerfSnapshot::pagesInRate, {0, 0, 255}, {0, 0, 255}, PagesIn},
    {&PerfSnapshot::pagesOutRate, {255, 0, 0}, {255, 0, 0}, PagesOut},
};

const LampRule& rule(Lamp lamp) {
    return kRules[static_cast<std::size_t>(lamp)];
}

}  // namespace

Rgb lampColour(Lamp lamp, double rate) {
    // A rate of exactly 1048576 still shows the light colour. A rate of 0 or below shows idle.
    if (rate > kHeavyRate) {
        return rule(lamp).heavy;
    }
    return rate > 0 ? rule(lamp).light : kLampIdle;
}

double lampRate(Lamp lamp, const PerfSnapshot& snapshot) {
    return snapshot.*rule(lamp).rate;
}

ActivityFlags activityFlags(const PerfSnapshot& snapshot) {
    ActivityFlags flags = 0;
    for (const Lamp lamp : {Lamp::DiskRead, Lamp::DiskWrite, Lamp::PagesIn, Lamp::PagesOut}) {
        if (lampColour(lamp, lampRate(lamp, snapshot)) != kLampIdle) {
            flags |= rule(lamp).flag;
        }
    }
    return flags;
}

}  // namespace tarnel
