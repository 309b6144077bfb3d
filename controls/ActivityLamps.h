// Colours of the four activity lamps and the ActivityFlags they stand for, from the rates of
// the latest machine refresh.
#pragma once

#include "engine/system/MachineFigures.h"
#include "res/Rgb.h"

namespace tarnel {

enum ActivityFlag : unsigned {
    DiskWrite = 1,
    DiskRead = 2,
    PagesOut = 4,
    PagesIn = 8,
};
using ActivityFlags = unsigned;

// In the order the refresh paints them.
enum class Lamp { DiskRead, DiskWrite, PagesIn, PagesOut };

inline constexpr Rgb kLampIdle{200, 200, 200};

Rgb lampColour(Lamp lamp, double rate);

// The rate of the snapshot that a lamp shows.
double lampRate(Lamp lamp, const PerfSnapshot& snapshot);

// A flag is set exactly when its lamp is not idle.
ActivityFlags activityFlags(const PerfSnapshot& snapshot);

}  // namespace tarnel
