// The texts of lengths, areas, angles and scale factors in the user's locale.
// Pure functions of value, unit and locale: any thread may call them, so the
// engine never waits for the main thread to get a text.
#pragma once

#include "engine/units.h"

#include <QString>

#include <cstdint>

// The abbreviation a length unit is shown with: 1 "mm", 2 "cm", 3 "m", 4 "in",
// 5 "ft"; the empty text for any other value.
QString lengthUnitDescription(zp::UnitLength unit);

// Two fraction digits and the unit symbol: unit 1 "mm", 2 "cm", 3 "m", 4 "in",
// 5 "ft"; any other unit gives the empty text.
QString formatLength(double value, int32_t unit);
// As formatLength, in the square of the unit ("mm²" ...).
QString formatArea(double value, int32_t unit);
// Unit 1 degrees ("45.00°"), 2 radians ("0.79 rad"); any other unit gives the empty text.
QString formatAngle(double value, int32_t unit);
// "2.00 x" for a factor above 0; "1.00 x" for 0, negative and NaN factors.
QString formatScale(double factor);
