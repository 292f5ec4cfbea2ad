// Arc and circle flattening: the step is the angle whose chord stays within the
// tolerance, limited by the largest step angle, with fallbacks for unusable tolerances.
#include "engine/geometry2d/arcflattening.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/vector2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zp {

namespace {
constexpr double kFallbackStep = std::numbers::pi / 8;
}

std::shared_ptr<std::vector<double2>> arc2DtoPolyline2D(Arc2D const& arc, double const& chordTolerance,
                                                        double const& maxStepAngle) {
    auto points = std::make_shared<std::vector<double2>>();
    const double2 c = arc.center;
    const double r = arc.radius;
    if (!(r > 1e-8) || !std::isfinite(r) || !isFinite(c) || !isFinite(arc.startPoint) || !isFinite(arc.endPoint))
        return points;

    const double2 s = (arc.startPoint - c) / r;
    const double2 e = (arc.endPoint - c) / r;
    const double startAngle = std::atan2(s.y, s.x);
    double endAngle = std::atan2(e.y, e.x);
    double sweep = endAngle - startAngle;
    while (sweep <= 0) {
        endAngle += kTwoPi;
        sweep = endAngle - startAngle;
    }

    double step = 2 * std::acos(std::clamp((r - chordTolerance) / r, -1.0, 1.0));
    if (!std::isnan(maxStepAngle)) step = std::min(step, maxStepAngle);
    if (!(step > 0) || !std::isfinite(step)) step = maxStepAngle > 0 ? maxStepAngle : kFallbackStep;

    // The quotient is positive here; it is clamped before the conversion so that a
    // tiny step cannot overflow the count.
    const double wanted = std::ceil(sweep / step);
    const int n = static_cast<int>(std::clamp(std::isfinite(wanted) ? wanted : 1.0, 1.0, double(kMaxArcFlatteningSteps)));
    points->reserve(std::size_t(n) + 1);
    const double increment = sweep / n;
    for (int i = 0; i <= n; ++i) {
        const double angle = startAngle + i * increment;
        if (std::isfinite(angle)) points->push_back(c + r * double2{std::cos(angle), std::sin(angle)});
    }
    return points;
}

std::shared_ptr<std::vector<double2>> circle2DtoPolyline2D(Circle2D const& circle, double const& chordTolerance,
                                                           double const& maxStepAngle) {
    // Offsets of sin(π) put the end angles at exactly -π and π.
    constexpr double kSinPi = 1.2246467991473532e-16;
    const double2 c = circle.center;
    const double r = circle.radius;
    const Arc2D whole(c, r, {c.x - r, c.y - r * kSinPi}, {c.x - r, c.y + r * kSinPi});
    return arc2DtoPolyline2D(whole, chordTolerance, maxStepAngle);
}

}  // namespace zp
