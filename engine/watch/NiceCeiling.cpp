/*
 * Rounds x up to 25, 50 or 100 times a power of ten, for the graph's scale tops.
 */
#include "engine/watch/NiceCeiling.h"

#include <cmath>

namespace tarnel {

double niceCeiling(double x) {
    const double p = std::pow(10.0, std::ceil(std::log10(x)));
    if (0.25 * p > x) {
        return 0.25 * p;
    }
    if (0.5 * p > x) {
        return 0.5 * p;
    }
    return p;
}

}  // namespace tarnel
