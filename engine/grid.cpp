/*
 * Chooses a grid spacing: baseStepFor gives a base step per length unit, and adapt divides
 * baseStep by 1, 2, 10, 20 and so on as the scale grows.
 */
#include "engine/grid.h"

#include <cmath>

namespace zp {

double Grid::baseStepFor(UnitLength unit, bool doubled) {
    double b;
    switch (unit) {
    case UnitLength::Millimeter:
    case UnitLength::Centimeter:
    case UnitLength::Meter: b = 0.001; break;
    case UnitLength::Inch: b = 0.00127; break;
    case UnitLength::Foot: b = 0.001524; break;
    default: b = 1.0; break;
    }
    return doubled ? 2 * b : b;
}

void Grid::adapt(float s) {
    if (!(s > 0) || !std::isfinite(s)) return;
    // n counts half decades of zoom; ln(10) / 2 = 1.151292546497023.
    const int n = int(std::floor(std::log(double(s)) / 1.151292546497023 + 0.5));
    const int odd = n & 1;
    const int half = n / 2;
    // n / 2 truncates towards zero, so negative odd n need another tenth: n = -1 gives about 5
    // base steps, n = -2 gives 10.
    const double f = n >= 0 ? 1.0 : (odd ? double(0.1f) : 1.0);
    step = baseStep / (std::pow(10.0, half) * f * (odd + 1));
}

}  // namespace zp
