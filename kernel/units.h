// The one boundary between metres at the interface and millimetres inside: OCCT's
// fixed tolerances are tuned for millimetre models.
#pragma once

namespace mk::units {

inline constexpr double kScale = 1000.0;  // inside units per metre

constexpr double lengthIn(double metres) { return metres * kScale; }
constexpr double lengthOut(double inside) { return inside / kScale; }
constexpr double areaOut(double inside) { return inside / (kScale * kScale); }
constexpr double volumeOut(double inside) { return inside / (kScale * kScale * kScale); }
// Second moments: of a volume (length^5) and of an area (length^4).
constexpr double volumeInertiaOut(double inside) { return volumeOut(inside) / (kScale * kScale); }
constexpr double areaInertiaOut(double inside) { return areaOut(inside) / (kScale * kScale); }

}  // namespace mk::units
