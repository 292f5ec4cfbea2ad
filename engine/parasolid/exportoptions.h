// The settings records an export request carries from the user interface to the
// writer of its format, unchanged by the engine.
#pragma once

#include "engine/units.h"

namespace zp {

struct ExportOptions {
    // Facet limits of the tessellation written to mesh formats.
    struct Tolerance {
        double angular_deviation = 0;  // radians
        double chordal_tolerance = 0;  // metres
    };
    struct Step {
        bool onlyVisibleEntities = true;
    };
    struct Parasolid {
        bool onlyVisibleEntities = true;
        // Informs the file panel only: the writer takes the format from the extension.
        bool binaryFormat = false;
    };
    struct ThreeMF {
        bool onlyVisibleEntities = true;
        Tolerance tol;
    };
    struct STL {
        bool onlyVisibleEntities = true;
        UnitLength unit = UnitLength::Millimeter;
        bool binaryFormat = true;
        Tolerance tol;
    };
};

}  // namespace zp
