// Translation between model values (metres, radians) and the units the user reads.
#pragma once

#include "engine/units.h"

namespace zp {

class Formatter {
public:
    // Millimetres in one unit; codes outside 1-5 count as millimetres.
    static double millimetersPerUnit(UnitLength unit);
    static double convertLength(double value, UnitLength from, UnitLength to);
};

}  // namespace zp
