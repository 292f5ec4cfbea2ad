// The curve is sampled evenly over the edge's interval: the samples give the plane
// (Newell's sum) and a bracket around the nearest point, which is then narrowed.
#include "engine/parasolid/closededgeplane.h"

#include "kernel/pk.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zp::parasolid {

namespace {

// Also the length of the closed curve in sample units: position 128 is halfway through the
// interval.
constexpr int kSamples = 256;
// Metres; the limit both for the gap between the two ends and for a sample's distance from the
// plane.
constexpr double kFlat = 1e-8;

double3 vec(const double v[3]) { return {v[0], v[1], v[2]}; }

}  // namespace

std::optional<ClosedEdgePlane> closedPlanarEdge(int edge, double3 towards) {
    int curve = 0, cls = 0;
    double ends[2][3];
    PK_INTERVAL_s interval;
    bool sense = true;
    if (PK_EDGE_ask_geometry(edge, true, &curve, &cls, ends, &interval, &sense) != 0 || curve == 0)
        return std::nullopt;
    if (simd::length(vec(ends[0]) - vec(ends[1])) >= kFlat) return std::nullopt;
    const double t0 = interval.value[0], span = interval.value[1] - interval.value[0];
    // Written as a negated comparison so that a NaN span is refused as well.
    if (!(span > 0) || !std::isfinite(span)) return std::nullopt;
    // Sample positions are in sample units; the edge is closed, so they wrap round.
    auto parameter = [&](double s) {
        // fmod keeps the sign, so position -1 stays -1 and becomes 255, the sample before the
        // first.
        s = std::fmod(s, double(kSamples));
        if (s < 0) s += kSamples;
        return t0 + span * s / kSamples;
    };
    auto pointAt = [&](double s) -> std::optional<double3> {
        double out[1][3];
        if (PK_CURVE_eval(curve, parameter(s), 0, out) != 0) return std::nullopt;
        return vec(out[0]);
    };

    std::vector<double3> points;
    points.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        auto p = pointAt(i);
        if (!p) return std::nullopt;
        points.push_back(*p);
    }
    // Each component sums twice the area enclosed in one projection: a unit square in xy gives (0,
    // 0, 2) or (0, 0, -2) by direction. A line run out and back cancels to about zero and is
    // refused below.
    double3 normal{0, 0, 0}, centre{0, 0, 0};
    for (int i = 0; i < kSamples; ++i) {
        const double3 a = points[std::size_t(i)], b = points[std::size_t((i + 1) % kSamples)];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
        centre = centre + a;
    }
    centre = centre / double(kSamples);
    const double area = simd::length(normal);
    if (!(area > 1e-20) || !std::isfinite(area)) return std::nullopt;
    normal = normal / area;
    for (double3 p : points)
        if (std::abs(simd::dot(p - centre, normal)) > kFlat) return std::nullopt;

    // Nearest sample, then a narrowing search between its neighbours.
    auto distance = [&](double3 p) { return simd::length(p - towards); };
    int best = 0;
    for (int i = 1; i < kSamples; ++i)
        if (distance(points[std::size_t(i)]) < distance(points[std::size_t(best)])) best = i;
    // With best at 0 the bracket runs from -1 to 1 and crosses the seam; parameter() wraps it.
    double low = best - 1.0, high = best + 1.0;
    for (int step = 0; step < 60; ++step) {
        // Each step keeps two thirds of the bracket, so 60 steps shrink its width from 2 to about
        // 5e-11 samples. This relies on the distance having a single minimum between the two
        // neighbours.
        const double a = low + (high - low) / 3, b = high - (high - low) / 3;
        auto pa = pointAt(a), pb = pointAt(b);
        if (!pa || !pb) return std::nullopt;
        if (distance(*pa) < distance(*pb)) high = b;
        else low = a;
    }
    double out[2][3];
    // One derivative is asked for: out[0] is the point and out[1] the derivative.
    if (PK_CURVE_eval(curve, parameter((low + high) / 2), 1, out) != 0) return std::nullopt;
    double3 tangent = vec(out[1]);
    // Removes the small part off the plane that the flatness limit lets through, so the tangent is
    // perpendicular to the normal.
    tangent = tangent - normal * simd::dot(tangent, normal);
    const double speed = simd::length(tangent);
    if (!(speed > 0) || !std::isfinite(speed)) return std::nullopt;
    tangent = tangent / speed;
    // The derivative follows the curve; a false sense means the edge runs the other way.
    if (!sense) tangent = -tangent;
    return ClosedEdgePlane{normal, vec(out[0]), tangent};
}

}  // namespace zp::parasolid
