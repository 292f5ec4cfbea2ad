/*
 * Makes the shape of a box whose edges are all rounded with half its thinnest side, directly from
 * planes, cylinders and spheres. boxFrame first proves that the input is a box and gives its
 * centre, axes and sizes; roundedSlab then builds two flat faces, four half rounds and four ball
 * corners around that centre and sews them. The result must pass the validity check, the face
 * count and an exact volume before the history from box to slab is written. Input that does not
 * fit, or a failure in OCCT, gives no result.
 */
#include "kernel/roundedslab.h"

#include "kernel/bodyops.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace mk {

namespace {

constexpr double kTolerance = 1e-5;   // inside units: the layer's tolerance
// For a thickness of 10, twice the radius may differ from it by 1e-8.
constexpr double kRadiusMatch = 1e-9;  // relative: the radius is half the side, not nearly
constexpr double kPi = std::numbers::pi;

// A box: a corner and its three sides, the thin one last.
struct Frame {
    gp_Pnt centre;
    gp_Dir u, v, w;  // w = u x v
    double a, b, h;  // along u, v, w
};

// Takes the three edges at one vertex as the box's sides, longest first, and then tests the other
// vertices against them. Counts and plane faces alone would also admit a skewed or tapered block.
std::optional<Frame> boxFrame(const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces, edges, vertices;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
    if (faces.Extent() != 6 || edges.Extent() != 12 || vertices.Extent() != 8) return std::nullopt;
    for (int i = 1; i <= faces.Extent(); ++i)
        if (BRepAdaptor_Surface(TopoDS::Face(faces(i)), Standard_False).GetType() != GeomAbs_Plane) return std::nullopt;
    TopTools_IndexedDataMapOfShapeListOfShape edgesAt;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, edgesAt);
    const TopoDS_Vertex corner = TopoDS::Vertex(vertices(1));
    const gp_Pnt origin = BRep_Tool::Pnt(corner);
    std::vector<gp_Vec> sides;
    for (const TopoDS_Shape& e : edgesAt.FindFromKey(corner)) {
        TopoDS_Vertex first, last;
        TopExp::Vertices(TopoDS::Edge(e), first, last);
        // An edge may start or finish at the corner; the vector runs to its other end in both
        // cases.
        sides.emplace_back(origin, BRep_Tool::Pnt(first.IsSame(corner) ? last : first));
    }
    if (sides.size() != 3) return std::nullopt;
    std::sort(sides.begin(), sides.end(),
              [](const gp_Vec& x, const gp_Vec& y) { return x.Magnitude() > y.Magnitude(); });
    // Must precede the divisions and unit directions below, which have no meaning for a side of no
    // length.
    for (const gp_Vec& s : sides)
        if (s.Magnitude() <= kTolerance) return std::nullopt;
    // Every vertex a corner of the box the three sides span.
    for (int i = 1; i <= vertices.Extent(); ++i) {
        const gp_Vec at(origin, BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))));
        gp_Vec rebuilt;
        for (const gp_Vec& s : sides) {
            // The share of side s in the vertex: 0 at the corner, 1 at the far end. This also
            // proves the right angles: with sides (10,0,0) and (2,5,0), the end of the second has
            // a share of 0.2 in the first and is refused.
            const double k = at.Dot(s) / s.SquareMagnitude();
            if (std::abs(k) > kTolerance && std::abs(k - 1) > kTolerance) return std::nullopt;
            rebuilt += s * std::round(k);
        }
        // The shares see only what lies along the sides; comparing positions bounds the remaining
        // error as a length.
        if ((rebuilt - at).Magnitude() > kTolerance) return std::nullopt;
    }
    Frame out;
    out.u = gp_Dir(sides[0]);
    out.v = gp_Dir(sides[1]);
    out.w = out.u.Crossed(out.v);
    // The third side may point against w. That does no harm, since the slab is built outwards from
    // its centre and is symmetric about it.
    if (std::abs(out.w.Dot(gp_Dir(sides[2]))) < 1 - 1e-9) return std::nullopt;
    out.a = sides[0].Magnitude();
    out.b = sides[1].Magnitude();
    out.h = sides[2].Magnitude();
    out.centre = origin.Translated((sides[0] + sides[1] + sides[2]) / 2);
    return out;
}

}  // namespace

std::optional<RoundedSlab> roundedSlab(const TopoDS_Shape& box, const std::vector<TopoDS_Edge>& edges, double radius) {
    try {
        const std::optional<Frame> frame = boxFrame(box);
        if (!frame) return std::nullopt;
        const Frame& f = *frame;
        if (std::abs(2 * radius - f.h) > kRadiusMatch * f.h) return std::nullopt;
        // Edges that are not the box's are left out and repeats count once, so the sizes agree
        // only when each box edge was asked for.
        TopTools_IndexedMapOfShape boxEdges, asked;
        TopExp::MapShapes(box, TopAbs_EDGE, boxEdges);
        for (const TopoDS_Edge& e : edges)
            if (boxEdges.Contains(e)) asked.Add(e);
        if (asked.Extent() != boxEdges.Extent()) return std::nullopt;
        // p and q are half the length and width of the flat faces. A box of 40 by 20 by 4 gives r
        // = 2, p = 18 and q = 8.
        const double r = f.h / 2, p = f.a / 2 - r, q = f.b / 2 - r;
        // The flat faces must stay clearly wider than the sewing tolerance. Testing q is enough,
        // because the sides are sorted and p is not smaller.
        if (q <= 10 * kTolerance) return std::nullopt;

        auto at = [&](double x, double y, double z) {
            return f.centre.Translated(gp_Vec(f.u) * x + gp_Vec(f.v) * y + gp_Vec(f.w) * z);
        };
        auto towards = [](const gp_Dir& d, double s) { return s > 0 ? d : d.Reversed(); };
        std::vector<TopoDS_Face> broad, rounds;
        // The order matters: the history below takes index 0 for the face on the +w side and index
        // 1 for the other.
        for (double s : {1.0, -1.0})
            broad.push_back(BRepBuilderAPI_MakeFace(gp_Pln(gp_Ax3(at(0, 0, s * r), f.w, f.u)), -p, p, -q, q).Face());
        for (double s : {1.0, -1.0}) {
            // The cylinder's zero angle points outwards, so -90 to 90 degrees is the outer half,
            // running from one flat face to the other. Its axis starts at -p and is 2p long.
            rounds.push_back(BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(at(-p, s * q, 0), f.u, towards(f.v, s)), r),
                                                     -kPi / 2, kPi / 2, 0, 2 * p)
                                 .Face());
            rounds.push_back(BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(at(s * p, -q, 0), f.v, towards(f.u, s)), r),
                                                     -kPi / 2, kPi / 2, 0, 2 * q)
                                 .Face());
        }
        const std::array<std::array<double, 2>, 4> corners{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
        // Each corner a quarter of a ball, pole to pole, between the half rounds it joins.
        for (size_t c = 0; c < corners.size(); ++c) {
            // The corners are listed anticlockwise from (+,+), so corner c owns the longitudes
            // from c to c + 1 quarter turns: (-1,1) is number 1 and spans 90 to 180 degrees.
            const gp_Sphere ball(gp_Ax3(at(corners[c][0] * p, corners[c][1] * q, 0), f.w, f.u), r);
            rounds.push_back(
                BRepBuilderAPI_MakeFace(ball, double(c) * kPi / 2, double(c + 1) * kPi / 2, -kPi / 2, kPi / 2).Face());
        }

        BRepBuilderAPI_Sewing sewing(kTolerance);
        for (const TopoDS_Face& face : broad) sewing.Add(face);
        for (const TopoDS_Face& face : rounds) sewing.Add(face);
        sewing.Perform();
        const std::optional<TopoDS_Shape> closed = solidOfClosedShell(sewing.SewedShape());
        if (!closed || !isValidShape(*closed)) return std::nullopt;
        const TopoDS_Shape& made = *closed;
        TopTools_IndexedMapOfShape madeFaces;
        TopExp::MapShapes(made, TopAbs_FACE, madeFaces);
        // Ten faces went in; a count other than that means sewing dropped or divided one, and the
        // history could not be matched.
        if (madeFaces.Extent() != int(broad.size() + rounds.size())) return std::nullopt;
        GProp_GProps mass;
        BRepGProp::VolumeProperties(made, mass);
        // A block, four half cylinders and four quarter balls that add up to one ball. With r = 2,
        // p = 18 and q = 8 this is 2304 + 653.45 + 33.51 = 2990.96.
        const double exact = 4 * p * q * 2 * r + 2 * (p + q) * kPi * r * r + 4 * kPi * r * r * r / 3;
        if (std::abs(mass.Mass() - exact) > 1e-9 * exact) return std::nullopt;

        RoundedSlab out;
        out.shape = made;
        // Sewing may replace a face by a copy, so the history must name the sewn face and not the
        // one built above.
        auto image = [&](const TopoDS_Face& face) { return sewing.Modified(face); };
        TopTools_IndexedMapOfShape boxFaces, boxVertices;
        TopExp::MapShapes(box, TopAbs_FACE, boxFaces);
        TopExp::MapShapes(box, TopAbs_VERTEX, boxVertices);
        for (int i = 1; i <= boxFaces.Extent(); ++i) {
            const TopoDS_Face face = TopoDS::Face(boxFaces(i));
            GProp_GProps surface;
            BRepGProp::SurfaceProperties(face, surface);
            // The signed height of the face's centre above the middle plane: r or -r for the broad
            // faces, 0 for the four narrow ones, which the half rounds replace.
            const double side = gp_Vec(f.centre, surface.CentreOfMass()).Dot(gp_Vec(f.w));
            if (std::abs(std::abs(side) - r) <= kTolerance)
                out.history.AddModified(face, image(broad[side > 0 ? 0 : 1]));
            else
                out.history.Remove(face);
        }
        for (int i = 1; i <= boxEdges.Extent(); ++i) out.history.Remove(boxEdges(i));
        for (int i = 1; i <= boxVertices.Extent(); ++i) out.history.Remove(boxVertices(i));
        // A round replaces the box's edges as near it as an edge's own round lies.
        const double near = r * (std::sqrt(2.0) - 1) * (1 + 1e-6) + kTolerance;
        for (const TopoDS_Face& round : rounds) {
            std::vector<TopoDS_Edge> replaced;
            for (int i = 1; i <= boxEdges.Extent(); ++i) {
                BRepExtrema_DistShapeShape distance(round, boxEdges(i));
                if (distance.IsDone() && distance.Value() <= near) replaced.push_back(TopoDS::Edge(boxEdges(i)));
            }
            out.rounds.emplace_back(image(round), std::move(replaced));
        }
        return out;
    } catch (const Standard_Failure&) {
        return std::nullopt;
    }
}

}  // namespace mk
