/*
 * Turns the geometry of one or two edges or faces into a localised text together with the bare
 * formatted value. The measuring functions fetch curves, surfaces and end points through small
 * helpers that log kernel failures, then branch on the geometry class and pass the number through
 * Formatter to info(). Lengths are handled in metres, angles in radians and areas in square metres
 * until that last step. An empty result means either that a kernel query failed or that the class
 * or pairing has no measurement here. Nothing is kept between calls.
 */
#include "engine/parasolid/parasolidmeasurement.h"

#include "engine/formatter.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zp {

namespace {

using Localization::textKey;

// The localised text with its one placeholder filled; the value alone is what copying gives.
GeometryInfo info(std::string const& key, std::string const& value) {
    // Only the first "{}" is replaced, and a translation without one is shown as it stands; the
    // value is still returned separately.
    std::string text = Localization::localized(key);
    if (auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, value);
    return GeometryInfo{text, std::nullopt, value};
}

struct EdgeGeometry {
    int curve = 0;
    int curveClass = 0;
    double3 start, end;
};

// Fetches the curve, its class and both end points in one query. The failure is logged here, so
// callers only pass the empty result on.
std::optional<EdgeGeometry> edgeGeometry(int edge) {
    EdgeGeometry g;
    double ends[2][3] = {};
    bool sense = true;
    if (PK_EDGE_ask_geometry(edge, false, &g.curve, &g.curveClass, ends, nullptr, &sense) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    g.start = {ends[0][0], ends[0][1], ends[0][2]};
    g.end = {ends[1][0], ends[1][1], ends[1][2]};
    return g;
}

std::optional<pkx::CircleSf> circle(int curve) {
    pkx::CircleSf sf;
    if (PK_CIRCLE_ask(curve, &sf) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return sf;
}

bool isLine(int curveClass) { return curveClass == pkx::cls::line || curveClass == 100007; }

struct FaceSurface {
    int surf = 0;
    int surfClass = 0;
    bool orientation = true;
};

// The class query needs the surface tag written by the first query; the short-circuiting || keeps
// that order and skips the second query when the first fails.
std::optional<FaceSurface> faceSurface(int face) {
    FaceSurface s;
    if (PK_FACE_ask_oriented_surf(face, &s.surf, &s.orientation) != 0 || PK_ENTITY_ask_class(s.surf, &s.surfClass) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return s;
}

double3 vec(const double v[3]) { return {v[0], v[1], v[2]}; }

}  // namespace

// Takes the part of p1 - p2 that is perpendicular to the direction, which is why the direction
// must have unit length. With w = (5, 3, 0) and direction (1, 0, 0), n is (0, -3, 0), its length
// is 3, and the projection of w on it is -3, so 3 is returned.
double distanceBetweenParallelLines(double3 p1, double3 p2, double3 direction) {
    const double3 w = p1 - p2;
    const double3 n = direction * dot(w, direction) - w;
    const double len = length(n);
    // Lines that coincide leave n with no usable length; returning here avoids dividing by zero
    // below.
    if (len < 1e-11) return 0;
    return std::abs(dot(w, n / len));
}

namespace parasolid {

std::optional<GeometryInfo> measureEdge(int edge) {
    auto g = edgeGeometry(edge);
    if (!g) return std::nullopt;
    if (isLine(g->curveClass))
        return info(textKey("Length: {}"), Formatter::formatLengthFromMeters(distance(g->start, g->end)));
    if (g->curveClass == pkx::cls::circle) {
        auto c = circle(g->curve);
        if (!c) return std::nullopt;
        return info(textKey("Radius: {}"), Formatter::formatLengthFromMeters(c->radius));
    }
    return std::nullopt;
}

std::optional<GeometryInfo> measureEdges(int first, int second) {
    auto a = edgeGeometry(first);
    auto b = edgeGeometry(second);
    if (!a || !b) return std::nullopt;
    double3 dA, dB;
    if (isLine(a->curveClass) && isLine(b->curveClass)) {
        dA = a->start - a->end;
        dB = b->start - b->end;
    } else if (a->curveClass == pkx::cls::circle && b->curveClass == pkx::cls::circle) {
        auto ca = circle(a->curve);
        auto cb = circle(b->curve);
        if (!ca || !cb) return std::nullopt;
        dA = vec(ca->basis_set.ref_direction);
        dB = vec(cb->basis_set.ref_direction);
    } else {
        return std::nullopt;
    }
    const double la = length(dA), lb = length(dB);
    // Written as negated comparisons so that a NaN length is rejected along with a zero one,
    // before the division.
    if (!(la > 0) || !(lb > 0)) return std::nullopt;
    const double c = std::min(dot(dA, dB) / (la * lb), 1.0);
    // Directions count as parallel when the cosine is within about 1.2e-7 of 1 or -1, which is an
    // angle of roughly 0.0005 radians. Edges running in opposite senses are therefore parallel
    // too, and acos only sees values strictly between -1 and 1. Perpendicular edges give c = 0 and
    // report an angle of pi/2.
    if (c < 1 && 1 - std::abs(c) >= 1.1920928955078125e-7 && c > -1)
        return info(textKey("Edges angle {}"), Formatter::formatAngleFromRadians(std::acos(c)));
    // A full circle's chord is empty: its reference direction gives the lines instead.
    double3 u = b->start - b->end;
    if (length(u) < 1e-300) u = dB;
    u = normalize(u);
    return info(textKey("Parallel edges : distance {}"),
                Formatter::formatLengthFromMeters(distanceBetweenParallelLines(a->start, b->start, u)));
}

std::optional<GeometryInfo> measureFaces(int first, int second) {
    auto a = faceSurface(first);
    auto b = faceSurface(second);
    if (!a || !b) return std::nullopt;
    if (a->surfClass != pkx::cls::plane || b->surfClass != pkx::cls::plane) return std::nullopt;
    pkx::PlaneSf pa, pb;
    if (PK_PLANE_ask(a->surf, &pa) != 0 || PK_PLANE_ask(b->surf, &pb) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // The faces' own outward normals: the two sides of a plate face apart.
    const double3 nA = vec(pa.basis_set.axis) * (a->orientation ? 1.0 : -1.0);
    const double3 nB = vec(pb.basis_set.axis) * (b->orientation ? 1.0 : -1.0);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would give
    // NaN; the clamp prevents that.
    const double angle = std::acos(std::clamp(dot(nA, nB), -1.0, 1.0));
    // Normals that point in opposite directions give pi and are reported as an angle; the distance
    // below is for faces that look the same way.
    if (angle > 1e-11) return info(textKey("Faces angle {}"), Formatter::formatAngleFromRadians(angle));
    if (length(nA) == 0) return std::nullopt;
    // Compares how far each plane lies along the common normal, so a sideways shift of the plane
    // origins has no effect. With normal (0, 0, 1) and origins at z = 0.002 and z = 0.010 the gap
    // is 0.008 m.
    const double gap = std::abs(dot(nA, vec(pb.basis_set.location)) - dot(nA, vec(pa.basis_set.location)));
    return info(textKey("Parallel faces : distance {}"), Formatter::formatLengthFromMeters(gap));
}

std::optional<double> faceArea(int face) {
    pkx::MassOptions options;
    double amount = 0, mass = 0, cofg[3];
    if (PK_TOPOL_eval_mass_props(1, &face, 1.0, &options, &amount, &mass, cofg, nullptr, nullptr) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return amount;
}

std::optional<GeometryInfo> measureFace(int face) {
    auto s = faceSurface(face);
    if (!s) return std::nullopt;
    // Shared by the planar and the general case, which differ only in their text. The area is
    // worked out only when one of them is reached, so a cylinder never asks for it.
    auto area = [&](char const* key) -> std::optional<GeometryInfo> {
        auto value = faceArea(face);
        if (!value) return std::nullopt;
        return info(key, Formatter::formatAreaFromSquareMeters(*value, Formatter::unitLengthToEquivalentUnitArea()));
    };
    if (s->surfClass == pkx::cls::plane) return area(textKey("Planar face: area {}"));
    if (s->surfClass == pkx::cls::cyl) {
        pkx::CylSf cyl;
        if (PK_CYL_ask(s->surf, &cyl) != 0) return std::nullopt;
        return info(textKey("Cylindrical face: radius {}"), Formatter::formatLengthFromMeters(cyl.radius));
    }
    return area(textKey("Area {}"));
}

}  // namespace parasolid
}  // namespace zp
