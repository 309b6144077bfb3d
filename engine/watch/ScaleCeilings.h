// The top of the graph's scale per group of quantities.
#pragma once

#include <array>

#include "engine/watch/GraphQuantity.h"

namespace tarnel {

struct ScaleCeilings {
    // By CeilingGroup, as after a reset.
    std::array<double, kCeilingGroupCount> values{100, 1000, 1000, 1000, 1000, 1000, 1000, 100};

    double operator[](CeilingGroup g) const { return values[static_cast<std::size_t>(g)]; }

    // A candidate greater than the group's ceiling becomes it; a ceiling never shrinks during a
    // watch. True when it grew.
    bool raise(CeilingGroup g, double candidate) {
        double& ceiling = values[static_cast<std::size_t>(g)];
        if (!(candidate > ceiling)) {
            return false;
        }
        ceiling = candidate;
        return true;
    }
};

}  // namespace tarnel
