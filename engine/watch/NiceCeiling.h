#pragma once

namespace tarnel {

// The smallest of ..., 25, 50, 100, 250, 500, 1000, ... greater than x, a power of ten being its
// own result: 24 gives 25, 100 gives 100, 101 gives 250. 0 gives 0 and a negative x NaN, neither
// of which ever raises a ceiling.
double niceCeiling(double x);

}  // namespace tarnel
