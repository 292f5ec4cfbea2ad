// The settings records an export request carries from the user interface to the
// writer of its format, unchanged by the engine.
#pragma once

#include "engine/units.h"

#include <cstdint>

namespace zp {

// Metres in one unit of the length code; any other code keeps metres.
inline double metresPerUnit(UnitLength unit) {
    switch (unit) {
    case UnitLength::Millimeter: return 0.001;
    case UnitLength::Centimeter: return 0.01;
    case UnitLength::Meter: return 1.0;
    case UnitLength::Inch: return 0.0254;
    case UnitLength::Foot: return 0.3048;
    }
    return 1.0;
}

// The quality choices of the export dialogs; custom takes typed values.
enum class QualityOption : int32_t { Low = 0, Medium = 1, High = 2, Custom = 3 };

struct ExportOptions {
    // Facet limits of the tessellation written to mesh formats.
    struct Tolerance {
        double angular_deviation = 0;  // radians
        double chordal_tolerance = 0;  // metres

        // The limits of a preset; custom starts from the low ones.
        static Tolerance forQuality(QualityOption quality) {
            switch (quality) {
            case QualityOption::Medium: return {0.1090830782496456, 0.12};
            case QualityOption::High: return {0.03665191429188092, 0.06};
            default: return {0.5061454830783556, 0.24};
            }
        }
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
