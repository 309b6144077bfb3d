// Double to integer toward zero, as the graph's series and scale texts need it. A value outside
// the target type saturates and NaN gives 0, where a plain cast would be undefined.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarnel {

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

}  // namespace tarnel
