// The sketch grid: its step follows the view's zoom in half decades.
#pragma once

#include "engine/units.h"

namespace zp {

struct Grid {
    double step = 0.001;      // metres
    double baseStep = 0.001;  // step at view scale 1, metres

    // Base step of a length unit, doubled in grid mode 1.
    static double baseStepFor(UnitLength unit, bool doubled);
    // Recomputes step for a view scale factor; a scale that is not a positive
    // finite number leaves the step as it is.
    void adapt(float viewScaleFactor);
};

}  // namespace zp
