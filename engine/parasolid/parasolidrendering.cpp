// Display tessellation: the context of the body being drawn, the two kernel
// render calls, and the segment function that turns kernel output into records.
#include "engine/parasolid/parasolidrendering.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/facemesh.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace zp {

namespace {

constexpr double kFixedAngle = 0.17453292519943295;  // 10 degrees
constexpr double kFixedChord = 1e-4;
// Longest chord, shared by the sampled conics, the edge lines of previews and the facets of planar
// faces.
constexpr double kMaxChord = 100.0;
// What the user interface sends; used while the settings hold no tolerances yet.
constexpr double kDefaultAngle = M_PI / 30;
constexpr double kDefaultChord = 1e-4;
constexpr double kTwoPi = 6.283185307179586;

void say(std::string const& line) { ::zp::logLine(::zp::LogLayer::kernel, line); }

// A setting that is zero, negative, NaN or infinite counts as not set and gives way to the
// fallback.
double settingOr(double value, double fallback) { return std::isfinite(value) && value > 0 ? value : fallback; }

double settingsAngle() { return settingOr(Engine::shared().configuration.maxMeshAngleError, kDefaultAngle); }
double settingsChord() { return settingOr(Engine::shared().configuration.maxMeshChordalError, kDefaultChord); }

// The index counts points, not numbers: index 2 reads entries 6, 7 and 8.
float3 pointAt(const double* geom, int index) {
    return float3{float(geom[3 * index]), float(geom[3 * index + 1]), float(geom[3 * index + 2])};
}

void appendEdge(RenderingContext const& c, int tag, std::vector<float3> const& points) {
    auto const& settings = Engine::shared().configuration;
    c.drawable->append(DrawablePolyline(ZephanId(ZephanId::Type::Edge, c.elementId, uint32_t(tag)), settings.edgeColor,
                                        settings.edgeLineWidth, DrawablePolyline::Ordinary, points));
}

// These polylines share one fixed id, so they cannot be told apart by it or traced to a kernel
// edge.
void appendUntagged(RenderingContext const& c, std::vector<float3> const& points) {
    auto const& settings = Engine::shared().configuration;
    c.drawable->append(DrawablePolyline(ZephanId(255, 65535, 65535), settings.edgeColor, settings.edgeLineWidth,
                                        DrawablePolyline::Ordinary, points));
}

// Points of a conic edge sampled here, not through temporary kernel curves: drawing
// must leave the partition exactly where it was (a kernel entity made and deleted
// moves it off its mark). The step keeps within the angular tolerance, the chordal
// tolerance at the largest radius of curvature and the longest chord.
struct Conic {
    // The two directions must be perpendicular unit vectors and both radii above zero, because the
    // methods project onto the directions and divide by the radii. edgeSegment tests the radii
    // before it builds one. A circle is the case of equal radii.
    double3 centre, xDirection, yDirection;
    double xRadius = 0, yRadius = 0;

    double3 at(double t) const {
        return centre + xDirection * (xRadius * std::cos(t)) + yDirection * (yRadius * std::sin(t));
    }
    // The parameter of a point on the conic, in [0, 2 pi).
    double parameterOf(double3 p) const {
        const double3 d = p - centre;
        // Dividing by the radii maps the ellipse onto a unit circle, so this is the parameter that
        // at() takes, not the angle seen from the centre. With radii 2 and 1, the point (1.414,
        // 0.707) gives 45 degrees, though it is seen at about 26.6.
        double t = std::atan2(dot(d, yDirection) / yRadius, dot(d, xDirection) / xRadius);
        // atan2 returns values from -pi to pi; the negative half is moved up by a turn.
        if (t < 0) t += kTwoPi;
        return t;
    }
    std::vector<float3> points(RenderingContext const& c, double t0, double t1) const {
        const double rMax = std::max(xRadius, yRadius), rMin = std::min(xRadius, yRadius);
        // The flattest part of an ellipse has the radius of curvature a * a / b: 4 for radii 2 and
        // 1. For a circle this is the radius itself.
        const double curvatureRadius = rMax * rMax / rMin;
        double step = c.angularTolerance > 0 ? c.angularTolerance : kFixedAngle;
        // A chord spanning the angle s on radius r strays r * (1 - cos(s / 2)) from the arc, which
        // is solved here for s. The test keeps the argument of acos between 0 and 1. With radius 1
        // and tolerance 1e-4 the step is about 0.0283 radians, which makes 223 segments for a
        // whole circle.
        if (c.chordalTolerance > 0 && c.chordalTolerance < curvatureRadius)
            step = std::min(step, 2 * std::acos(1 - c.chordalTolerance / curvatureRadius));
        // A chord spanning the angle s is 2 * r * sin(s / 2) long. The test keeps the argument of
        // asin below 1: radius 100 gives asin(0.5), a step of 60 degrees, while a radius of 50 or
        // less needs no limit.
        if (kMaxChord < 2 * rMax) step = std::min(step, 2 * std::asin(kMaxChord / (2 * rMax)));
        const double sweep = t1 - t0;
        // At least one segment, even for no sweep. The smallest step of 1e-6 keeps the quotient
        // for a whole turn near 6.3 million, which fits an int before the cap cuts it to 100000.
        const int n = std::clamp(int(std::ceil(std::abs(sweep) / std::max(step, 1e-6))), 1, 100000);
        std::vector<float3> out;
        out.reserve(size_t(n) + 1);
        // One point more than there are segments. Each parameter is worked out from i, so rounding
        // does not add up along the curve.
        for (int i = 0; i <= n; ++i) {
            const double3 p = at(t0 + sweep * i / n);
            out.push_back(float3{float(p.x), float(p.y), float(p.z)});
        }
        // A whole turn closes exactly.
        if (std::abs(std::abs(sweep) - kTwoPi) < 1e-12) out.back() = out.front();
        return out;
    }
};

// Here the index counts numbers, unlike in pointAt: index 3 reads entries 3, 4 and 5.
double3 vectorAt(const double* geom, int index) { return {geom[index], geom[index + 1], geom[index + 2]}; }

// Turns one edge record into a polyline. What ngeom counts depends on the kind: numbers for lines,
// circles and ellipses, points for polylines. Records that are too short or degenerate are
// dropped, so one bad edge does not stop the drawing.
void edgeSegment(RenderingContext const& c, int tag, int kind, int ngeom, const double* geom) {
    switch (kind) {
    case pkx::go::line:
        if (ngeom != 9) {
            say("GoSegment expecting ngeom == 9 but getting  " + std::to_string(ngeom));
            return;
        }
        appendEdge(c, tag, {pointAt(geom, 0), pointAt(geom, 1)});
        return;
    case pkx::go::arc:
    case pkx::go::circle: {
        // The centre is at 0, the axis at 3 and the radius at 6; an arc adds its start at 7 and
        // its end at 10, so the last entry read is 12.
        if (ngeom < (kind == pkx::go::arc ? 13 : 7)) return;
        const double3 centre = vectorAt(geom, 0), axis = normalize(vectorAt(geom, 3));
        const double radius = geom[6];
        if (!(radius > 0) || length(axis) == 0) return;
        double3 reference;
        if (kind == pkx::go::arc) {
            // Parameter 0 at the start point.
            const double3 toStart = vectorAt(geom, 7) - centre;
            // Takes out the part along the axis, so that the reference is perpendicular to it, as
            // Conic needs, even when the start point lies slightly off the circle's plane.
            reference = toStart - axis * dot(toStart, axis);
            // A start point on the axis gives no direction, and normalising it would divide by
            // zero.
            if (length(reference) < 1e-300) return;
            reference = normalize(reference);
        } else {
            // A whole circle has no start point, so a direction perpendicular to the axis will do
            // as parameter 0.
            reference = Workplane::fromOriginAndNormal(centre, axis).xAxis;
        }
        const Conic circle{centre, reference, cross(axis, reference), radius, radius};
        double end = kTwoPi;
        if (kind == pkx::go::arc) {
            end = circle.parameterOf(vectorAt(geom, 10));
            // The end parameter lies in [0, 2 pi), and 0 means that the arc ends where it starts:
            // it is drawn as a whole turn, not as nothing.
            if (end <= 0) end += kTwoPi;
        }
        auto points = circle.points(c, 0, end);
        if (!points.empty()) appendEdge(c, tag, points);
        return;
    }
    case pkx::go::polyline: {
        std::vector<float3> points;
        points.reserve(size_t(std::max(ngeom, 0)));
        for (int i = 0; i < ngeom; ++i) points.push_back(pointAt(geom, i));
        appendEdge(c, tag, points);
        return;
    }
    case pkx::go::ellipse_arc:
    case pkx::go::ellipse: {
        // The layout is centre at 0, axis at 3, direction of the first radius at 6 and the radii
        // at 9 and 10. An arc adds its start at 11 and its end at 14.
        if (ngeom < (kind == pkx::go::ellipse_arc ? 17 : 11)) return;
        const double3 centre = vectorAt(geom, 0), axis = normalize(vectorAt(geom, 3));
        const double3 reference = normalize(vectorAt(geom, 6));
        const double major = geom[9], minor = geom[10];
        if (!(major > 0) || !(minor > 0) || length(axis) == 0 || length(reference) == 0) return;
        const Conic ellipse{centre, reference, cross(axis, reference), major, minor};
        double start = 0, end = kTwoPi;
        if (kind == pkx::go::ellipse_arc) {
            start = ellipse.parameterOf(vectorAt(geom, 11));
            end = ellipse.parameterOf(vectorAt(geom, 14));
            // An arc that passes parameter 0 must still run forwards. From 350 to 10 degrees, the
            // start becomes -10 and the sweep 20, not 340 backwards.
            if (start > end) start -= kTwoPi;
        }
        auto points = ellipse.points(c, start, end);
        if (!points.empty()) appendEdge(c, tag, points);
        return;
    }
    default:
        say("GoSegment unhandled type ltnp[1] = " + std::to_string(kind));
    }
}

// A facet takes six points: three corners, then their three normals. So ngeom counts points here,
// and 12 means two triangles. Opaque facets go to the face mesh builder when there is one;
// otherwise triangles are appended one by one, with the preview colour if transparent.
void facetSegment(RenderingContext const& c, int tag, int ngeom, const double* geom) {
    const ZephanId id(ZephanId::Type::Face, c.elementId, uint32_t(tag));
    if (!c.transparent && c.faces) {
        c.faces->beginFace(id, std::size_t(std::max(ngeom, 0) / 6));
        // The builder takes a corner followed by its normal, hence the alternating indices. The
        // loop condition leaves out an incomplete group at the end.
        for (int f = 0; f + 6 <= ngeom; f += 6)
            c.faces->addTriangle(pointAt(geom, f), pointAt(geom, f + 3), pointAt(geom, f + 1), pointAt(geom, f + 4),
                                 pointAt(geom, f + 2), pointAt(geom, f + 5));
        c.faces->endFace();
        return;
    }
    for (int f = 0; f + 6 <= ngeom; f += 6) {
        const float3 p0 = pointAt(geom, f), p1 = pointAt(geom, f + 1), p2 = pointAt(geom, f + 2);
        const float3 n0 = pointAt(geom, f + 3), n1 = pointAt(geom, f + 4), n2 = pointAt(geom, f + 5);
        if (c.transparent)
            c.drawable->append(TransparentMeshElementTriangle{p0, n0, p1, n1, p2, n2, c.previewColor, id});
        else
            c.drawable->append(MeshElementTriangle{p0, n0, p1, n1, p2, n2, c.bodyColor, id});
    }
}

}  // namespace

// One instance for the whole program: goSegment gets no context among its arguments and finds the
// body being drawn through this object.
ParasolidRendering& ParasolidRendering::shared() {
    static ParasolidRendering instance;
    return instance;
}

// Draws one body by publishing a context and then making two kernel calls, whose output arrives in
// goSegment. The context is a single slot, so two renders must not overlap. A failed line call is
// logged and the facets are still tried.
void ParasolidRendering::render(RenderingContext made, int bodyTag, bool preview) {
    FaceMeshBuilder faces(made.bodyColor);
    // Must be set before the context is copied from this struct, or the callbacks would find no
    // builder.
    made.faces = &faces;
    context = std::make_unique<RenderingContext>(made);
    // The context points to the builder on this stack frame. This guard is declared after the
    // builder and so clears the context before the builder is destroyed.
    ScopeGuard drop([&] { context.reset(); });

    pkx::RenderLineOptions lines;
    lines.chord_tol_on = lines.chord_angle_on = true;
    lines.chord_tol = made.chordalTolerance;
    lines.chord_angle = made.angularTolerance;
    if (preview) {
        lines.max_chord_on = true;
        lines.max_chord = kMaxChord;
    }
    if (PK_TOPOL_render_line(1, &bodyTag, 0, 0, &lines) != 0) parasolid::logError(__FILE__, __LINE__);

    pkx::RenderFacetOptions facets;
    facets.curve_chord_tol_on = facets.surface_plane_tol_on = true;
    facets.curve_chord_angle_on = facets.surface_plane_angle_on = true;
    // Previews take the settings' tolerances even when the fixed limits are asked for.
    const double chord = preview ? settingsChord() : made.chordalTolerance;
    const double angle = preview ? settingsAngle() : made.angularTolerance;
    facets.curve_chord_tol = facets.surface_plane_tol = chord;
    facets.curve_chord_angle = facets.surface_plane_angle = angle;
    facets.further = preview ? pkx::token::facet_preview : pkx::token::facet_body;
    if (PK_TOPOL_render_facet(1, &bodyTag, 0, 0, &facets) != 0) parasolid::logError(__FILE__, __LINE__);
    // The mesh is complete only when the facet call has returned. A preview's triangles went
    // straight to the drawable, so its builder has received no faces.
    made.drawable->append(faces.finish());
}

// Adds to the geometry without clearing or locking it; renderBodyElement does both before it calls
// this.
void ParasolidRendering::renderBody(int bodyTag, uint32_t elementId, DrawableGeometry& into, bool fixedLimits) {
    RenderingContext c;
    c.drawable = &into;
    c.elementId = elementId;
    c.bodyColor = float4(parasolid::getBodyColorAttributes(bodyTag), 1.0f);
    c.angularTolerance = fixedLimits ? kFixedAngle : settingsAngle();
    c.chordalTolerance = fixedLimits ? kFixedChord : settingsChord();
    render(c, bodyTag, false);
}

void ParasolidRendering::renderBodyElement(std::shared_ptr<ParasolidBodyElement> const& element, int fixedLimits) {
    if (!element) return;
    // Held through the whole render, so code that takes the same mutex does not see a half-filled
    // drawable.
    std::lock_guard lock(element->drawable->mutex);
    // Cleared before the tag is tested, so an element that has lost its body also loses its old
    // picture.
    element->drawable->geometry->clear();
    if (element->bodyTag == 0) return;
    // The value 1 alone selects the fixed limits; other numbers mean the tolerances of the
    // settings.
    renderBody(element->bodyTag, element->zephanId.elementId, *element->drawable->geometry, fixedLimits == 1);
}

// Adds to the caller's geometry without clearing or locking it. The colour applies to the facets,
// while the edges keep the edge colour of the settings.
void ParasolidRendering::renderPreviewBody(std::shared_ptr<ParasolidBodyElement> const& element,
                                           std::shared_ptr<DrawableGeometry> const& into, bool fixedLimits,
                                           float4 color) {
    if (!element || !into) return;
    RenderingContext c;
    c.drawable = into.get();
    c.elementId = element->zephanId.elementId;
    c.transparent = true;
    c.previewColor = color;
    c.bodyColor = color;
    c.angularTolerance = fixedLimits ? kFixedAngle : settingsAngle();
    c.chordalTolerance = fixedLimits ? kFixedChord : settingsChord();
    render(c, element->bodyTag, true);
}

namespace {

// A triangle is three corners in a row, and a corner reaches its coordinates in two steps: corners
// gives an index into pointOf, which gives a point, stored as three numbers in points.
struct Facets {
    std::vector<double> points;
    std::vector<int> corners, pointOf;
    std::vector<int> topolOf;  // per facet, its entity's position in the list faceted; only when asked for
};

// Copies the kernel's tables into vectors, so that the result outlives the kernel's own memory.
// Gives nothing when the kernel fails, when the tables are not those asked for or when an index is
// out of range.
std::optional<Facets> facetTables(std::vector<int> const& topols, double chord, double angle,
                                  std::optional<double> maxChord, bool perTopol = false) {
    pkx::FacetOptions options;
    options.curve_chord_tol_on = true;
    options.curve_chord_tol = chord;
    options.curve_chord_angle_on = true;
    options.curve_chord_angle = angle;
    // The longest chord replaces the surface tolerances. The planar callers use it: flat facets do
    // not stray from a plane, so such tolerances would say nothing there.
    if (maxChord) {
        options.max_chord_on = true;
        options.max_chord = *maxChord;
    } else {
        options.surface_plane_tol_on = options.surface_plane_angle_on = true;
        options.surface_plane_tol = chord;
        options.surface_plane_angle = angle;
    }
    if (perTopol) {
        options.n_tables = 4;
        options.tables[3] = pkx::token::table_facet_topol;
    }
    pkx::FacetResults results;
    ScopeGuard release([&] { PK_TOPOL_facet_2_r_f(&results); });
    if (PK_TOPOL_facet_2(int(topols.size()), topols.data(), nullptr, &options, &results) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // The tables are read by position below, so their number and kinds are confirmed first; the
    // first is read through its points and the others through their indices.
    if (results.n_tables != options.n_tables || results.tables[0].kind != pkx::token::table_points ||
        results.tables[1].kind != pkx::token::table_facet_corners ||
        results.tables[2].kind != pkx::token::table_corner_points ||
        (perTopol && results.tables[3].kind != pkx::token::table_facet_topol))
        return std::nullopt;
    Facets f;
    const auto& t = results.tables;
    // The length counts points, hence three numbers for each.
    f.points.assign(t[0].points, t[0].points + 3 * t[0].length);
    f.corners.assign(t[1].indices, t[1].indices + t[1].length);
    f.pointOf.assign(t[2].indices, t[2].indices + t[2].length);
    if (perTopol) f.topolOf.assign(t[3].indices, t[3].indices + t[3].length);
    // Indices out of range would read outside the tables.
    for (int corner : f.corners)
        if (corner < 0 || size_t(corner) >= f.pointOf.size()) return std::nullopt;
    for (int point : f.pointOf)
        if (point < 0 || size_t(point) >= f.points.size() / 3) return std::nullopt;
    if (perTopol) {
        // There must be one owner for every three corners: 12 corners are 4 facets and need 4
        // entries.
        if (f.topolOf.size() != f.corners.size() / 3) return std::nullopt;
        for (int topol : f.topolOf)
            if (topol < 0 || size_t(topol) >= topols.size()) return std::nullopt;
    }
    return f;
}

// Does no range test of its own and relies on those in facetTables. If corners[4] is 7 and
// pointOf[7] is 2, corner 4 reads numbers 6, 7 and 8.
double3 cornerPoint(Facets const& f, size_t corner) {
    const size_t p = size_t(f.pointOf[size_t(f.corners[corner])]);
    return {f.points[3 * p], f.points[3 * p + 1], f.points[3 * p + 2]};
}

}  // namespace

std::shared_ptr<std::vector<ContourTesselatorMeshTriangle>> ParasolidRendering::tesselatePlanarFace2D(
    int face, Workplane const& workplane) const {
    // The list version returns one entry per face even on failure, so front() exists here and is
    // empty for a face that could not be faceted.
    return std::make_shared<std::vector<ContourTesselatorMeshTriangle>>(
        std::move(tesselatePlanarFaces2D({face}, workplane).front()));
}

// Facets the faces in one kernel call and sorts the triangles back by face. Entry i of the result
// belongs to faces[i].
std::vector<std::vector<ContourTesselatorMeshTriangle>> ParasolidRendering::tesselatePlanarFaces2D(
    std::vector<int> const& faces, Workplane const& workplane) const {
    std::vector<std::vector<ContourTesselatorMeshTriangle>> triangles(faces.size());
    if (faces.empty()) return triangles;
    auto tables = facetTables(faces, settingsChord(), settingsAngle(), kMaxChord, true);
    // The retry goes one level deep: a call with a single face that fails returns its one empty
    // list.
    if (!tables) {
        // One bad face must not take the others' fills with it.
        if (faces.size() > 1)
            for (size_t i = 0; i < faces.size(); ++i)
                triangles[i] = std::move(tesselatePlanarFaces2D({faces[i]}, workplane).front());
        return triangles;
    }
    auto local = [&](double3 p) {
        // The fourth component of 1 makes the matrix apply its translation too. The local z is
        // dropped, since the faces are expected to lie in the workplane.
        const double4 q = workplane.toLocal * double4(p, 1.0);
        return float2{float(q.x), float(q.y)};
    };
    // The corners of facet k start at 3 * k, so i / 3 finds its owner: corners 6 to 8 belong to
    // facet 2.
    for (size_t i = 0; i + 3 <= tables->corners.size(); i += 3)
        triangles[size_t(tables->topolOf[i / 3])].push_back(
            {local(cornerPoint(*tables, i)), local(cornerPoint(*tables, i + 1)), local(cornerPoint(*tables, i + 2))});
    return triangles;
}

// Returns the number of triangles, or -1 when the tables could not be had, so 0 is not a failure.
// With an empty callback it just counts.
int ParasolidRendering::tesselateBody(int body, double chordalTolerance, double angularDeviation,
                                      std::function<void(float3, float3, float3)> const& facet) const {
    auto tables = facetTables({body}, chordalTolerance, angularDeviation, std::nullopt);
    if (!tables) return -1;
    int count = 0;
    for (size_t i = 0; i + 3 <= tables->corners.size(); i += 3, ++count)
        if (facet)
            facet(convert<float>(cornerPoint(*tables, i)), convert<float>(cornerPoint(*tables, i + 1)),
                  convert<float>(cornerPoint(*tables, i + 2)));
    return count;
}

// Opening and closing a segment needs no work, because each record that goSegment handles is
// complete in itself.
void goOpenSegment(int, int, const int*, int, const double*, int, const int*, int* code) { *code = 0; }

void goCloseSegment(int, int, const int*, int, const double*, int, const int*, int* code) { *code = 0; }

// Receives the kernel's render output one record at a time and sends it by segment type to the
// edge or facet code. The code is set to 0 first, so a record that is dropped or only logged
// reports the same as one that was drawn.
void goSegment(int segtype, int ntags, const int* tags, int ngeom, const double* geom, int nlntp, const int* lntp,
               int* code) {
    *code = 0;
    RenderingContext* c = ParasolidRendering::shared().currentlyDrawingParasolidElement();
    if (!c || !c->drawable) {
        say("ParasolidRendering::shared().currentlyDrawingParasolidElement() ==  nullptr");
        return;
    }
    // For these types tags[0] and lntp[1] are read below, so the counts are tested first. An
    // unknown type skips the tests and ends in the message of the default case.
    const bool known = segtype == pkx::go::segment_edge || segtype == pkx::go::segment_untagged ||
                       segtype == pkx::go::segment_facets;
    if (known) {
        if (nlntp < 2) {
            say("GoSegment unhandled nlntp < 2 : " + std::to_string(nlntp));
            return;
        }
        if (ntags < 1) {
            say("GoSegment unhandled *ntags < 1 : " + std::to_string(ntags));
            return;
        }
    }
    const int kind = nlntp >= 2 ? lntp[1] : 0;
    // A positive count without an array would be read through a null pointer.
    if (ngeom > 0 && !geom) return;
    switch (segtype) {
    case pkx::go::segment_edge: edgeSegment(*c, tags[0], kind, ngeom, geom); return;
    case pkx::go::segment_untagged:
        if (kind == pkx::go::line) {
            if (ngeom != 9) {
                say("GoSegment expecting ngeom == 9 but getting  " + std::to_string(ngeom));
                return;
            }
            appendEdge(*c, tags[0], {pointAt(geom, 0), pointAt(geom, 1)});
        } else if (kind == pkx::go::polyline) {
            std::vector<float3> points;
            for (int i = 0; i < ngeom; ++i) points.push_back(pointAt(geom, i));
            appendUntagged(*c, points);
        } else {
            say("GoSegment unhandled type ltnp[1] = " + std::to_string(kind));
        }
        return;
    case pkx::go::segment_facets:
        if (kind != pkx::go::facets) {
            say("GoSegment unhandled type ltnp[1] = " + std::to_string(kind));
            return;
        }
        facetSegment(*c, tags[0], ngeom, geom);
        return;
    default:
        say("GoSegment unhandled segtyp:" + std::to_string(segtype) + " ltnp[1] = " + std::to_string(kind));
    }
}

}  // namespace zp
