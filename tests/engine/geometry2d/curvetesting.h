// Shared helpers of the 2D curve tests: near-equality of points, one sample curve
// of every analytic class, and a fixture with the default display tolerances.
#pragma once

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/cubicbezier2d.h"
#include "engine/geometry2d/line2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/quadraticbezier2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/zephanconfiguration.h"
#include "tests/support/enginefixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace zp::test {

inline ::testing::AssertionResult isNear(double2 actual, double2 expected, double tolerance = 1e-9) {
    if (std::abs(actual.x - expected.x) <= tolerance && std::abs(actual.y - expected.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not within " << tolerance
                                         << " of (" << expected.x << ", " << expected.y << ")";
}

inline ::testing::AssertionResult isNear(std::optional<double2> actual, double2 expected, double tolerance = 1e-9) {
    if (!actual) return ::testing::AssertionFailure() << "no point, expected (" << expected.x << ", " << expected.y << ")";
    return isNear(*actual, expected, tolerance);
}

struct NamedCurve {
    std::string name;
    std::function<std::shared_ptr<Geometry2D>()> make;
};

// One curve of every analytic class, with no symmetry that could hide a swapped point.
inline std::vector<NamedCurve> everyCurveClass() {
    return {
        {"line", [] { return std::make_shared<Line2D>(double2{1, 2}, double2{3, 1}); }},
        {"segment", [] { return std::make_shared<Segment2D>(double2{1, 2}, double2{4, 3}); }},
        {"polyline", [] { return std::make_shared<Polyline2D>(std::vector<double2>{{0, 0}, {3, 0}, {3, 4}, {5, 5}}); }},
        {"circle", [] { return std::make_shared<Circle2D>(double2{1, -1}, 2.0); }},
        {"arc", [] { return std::make_shared<Arc2D>(double2{1, 1}, 2.0, double2{3, 1}, double2{1, 3}); }},
        {"quadratic", [] { return std::make_shared<QuadraticBezier2D>(double2{0, 0}, double2{1, 2}, double2{3, 1}); }},
        {"cubic",
         [] { return std::make_shared<CubicBezier2D>(double2{0, 0}, double2{0, 1}, double2{2, 2}, double2{3, 0}); }},
    };
}

inline std::vector<double2> keyPointPositions(Geometry2D const& curve) {
    std::vector<double2> positions;
    const auto keys = curve.keyPoints();  // a range-for would not keep the temporary alive
    for (const auto& k : *keys) positions.push_back(k.point);
    return positions;
}

}  // namespace zp::test

namespace zp::test {

// The tolerances the user interface sends: π/30 per arc step, 0.1 mm chord error.
inline ZephanConfiguration defaultFlatteningConfiguration() {
    ZephanConfiguration configuration;
    configuration.maxMeshAngleError = std::numbers::pi / 30;
    configuration.maxMeshChordalError = 0.0001;
    return configuration;
}

class CurveFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        engine().setConfiguration(defaultFlatteningConfiguration());
    }
};

}  // namespace zp::test
