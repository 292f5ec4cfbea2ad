// Units of lengths, areas and angles as the user sees them; the model itself
// stores metres and radians.
#pragma once

#include <cstdint>

namespace zp {

enum class UnitLength : int32_t { Millimeter = 1, Centimeter = 2, Meter = 3, Inch = 4, Foot = 5 };
enum class UnitArea : int32_t { SquareMillimeter = 1, SquareCentimeter = 2, SquareMeter = 3, SquareInch = 4, SquareFoot = 5 };
enum class UnitAngle : int32_t { Degree = 1, Radian = 2 };
enum class FormatterType : int64_t { Length = 1, Angle = 2, Scale = 3 };

struct UnitsConfiguration {
    UnitLength length = UnitLength::Millimeter;
    UnitAngle degree = UnitAngle::Degree;
    bool operator==(const UnitsConfiguration&) const = default;
};

}  // namespace zp
