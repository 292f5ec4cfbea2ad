// The display tolerances that analytic curves flatten against, read from the
// engine's current settings at every call so that a change shows at the next redraw.
#pragma once

namespace zp {

struct FlatteningTolerances {
    double chordal = 0;  // metres: arc chord error and Bezier flatness
    double angle = 0;    // radians: the largest angle one arc step may span
};

FlatteningTolerances currentFlatteningTolerances();

}  // namespace zp
