// A quick look at a fillet set: the band each fillet takes on a plane beside its edge
// (its set-back r tan(a/2), a the angle between the face normals) against the room the
// plane has there. The look errs towards "cannot tell", which only costs a build.
#include "kernel/blendfit.h"
#include "kernel/planeside.h"
#include "kernel/smoothness.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace mk {

namespace {

constexpr double kRoomShare = 0.5;  // of the way to the next edge, so blends on facing edges fit side by side
constexpr double kDegree = std::numbers::pi / 180;
constexpr double kLeastEndAngle = 80 * kDegree;                    // between the edge and one leaving its end
constexpr double kLeastFold = 1 * kDegree, kMostFold = 175 * kDegree;  // between the face normals

struct Segment {
    gp_Pnt a, b;
};

std::optional<Segment> segmentOf(const TopoDS_Edge& edge) {
    if (BRep_Tool::Degenerated(edge)) return std::nullopt;
    BRepAdaptor_Curve curve(edge);
    if (curve.GetType() != GeomAbs_Line) return std::nullopt;
    return Segment{curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
}

// Closest approach of two segments.
double segmentDistance(const Segment& s, const Segment& t) {
    const gp_XYZ d1 = s.b.XYZ() - s.a.XYZ(), d2 = t.b.XYZ() - t.a.XYZ(), r = s.a.XYZ() - t.a.XYZ();
    const double a = d1.SquareModulus(), e = d2.SquareModulus(), f = d2.Dot(r);
    double u = 0, v = 0;
    if (a > 0 && e > 0) {
        const double b = d1.Dot(d2), c = d1.Dot(r), denominator = a * e - b * b;
        u = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
        v = (b * u + f) / e;
        if (v < 0) v = 0, u = std::clamp(-c / a, 0.0, 1.0);
        else if (v > 1) v = 1, u = std::clamp((b - c) / a, 0.0, 1.0);
    } else if (e > 0) {
        v = std::clamp(f / e, 0.0, 1.0);
    } else if (a > 0) {
        u = std::clamp(-d1.Dot(r) / a, 0.0, 1.0);
    }
    return ((s.a.XYZ() + d1 * u) - (t.a.XYZ() + d2 * v)).Modulus();
}

Bnd_Box boxOf(const TopoDS_Shape& shape) {
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_False);
    return box;
}

// The segment's end nearer the point, then its far end.
std::pair<gp_Pnt, gp_Pnt> endsFrom(const Segment& s, const gp_Pnt& near) {
    return s.a.SquareDistance(near) <= s.b.SquareDistance(near) ? std::pair{s.a, s.b} : std::pair{s.b, s.a};
}

// Whether a band as wide as the set-back along the edge stays inside the face: clear of
// the face's other edges, and of the far ends of the edges leaving its ends, which
// must leave into the face at a fair angle (one running straight on is refused before).
bool roomOnFace(const TopoDS_Face& face, const gp_Dir& normal, const TopoDS_Edge& edge, const Segment& along,
                double setBack) {
    TopoDS_Vertex first, last;
    TopExp::Vertices(edge, first, last);
    if (along.a.Distance(along.b) <= 0) return false;
    const std::optional<gp_Dir> inward = intoFace(face, normal, edge, gp_Dir(gp_Vec(along.a, along.b)));
    if (!inward) return false;
    std::optional<Bnd_Box> edgeBox;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge other = TopoDS::Edge(it.Current());
        if (other.IsSame(edge)) continue;
        TopoDS_Vertex o1, o2;
        TopExp::Vertices(other, o1, o2);
        const bool neighbour = first.IsSame(o1) || first.IsSame(o2) || last.IsSame(o1) || last.IsSame(o2);
        const std::optional<Segment> line = segmentOf(other);
        if (neighbour) {
            if (!line) return false;
            const TopoDS_Vertex& end = first.IsSame(o1) || first.IsSame(o2) ? first : last;
            const gp_Pnt at = BRep_Tool::Pnt(end);
            const auto [mine, mineFar] = endsFrom(along, at);
            const auto [theirs, theirsFar] = endsFrom(*line, at);
            const gp_Vec u(mine, mineFar), w(theirs, theirsFar);
            if (u.Magnitude() <= 0 || w.Magnitude() <= 0) return false;
            const double angle = u.Angle(w);
            if (angle < kLeastEndAngle || w.Dot(gp_Vec(*inward)) <= 0) return false;
            if (setBack > kRoomShare * segmentDistance(along, Segment{theirsFar, theirsFar})) return false;
            continue;
        }
        if (!edgeBox) edgeBox = boxOf(edge);
        const double room = line ? segmentDistance(along, *line) : edgeBox->Distance(boxOf(other));
        if (setBack > kRoomShare * room) return false;
    }
    return true;
}

// Whether an edge of the body continues the edge smoothly at one of its ends: the
// fillet would follow it.
bool continued(const TopoDS_Edge& edge, const TopTools_IndexedDataMapOfShapeListOfShape& edgesAt) {
    TopoDS_Vertex ends[2];
    TopExp::Vertices(edge, ends[0], ends[1]);
    for (const TopoDS_Vertex& v : ends) {
        const TopTools_ListOfShape* others = edgesAt.Seek(v);
        const std::optional<gp_Dir> away = tangentAway(edge, v);
        if (!others || !away) return true;
        for (const TopoDS_Shape& other : *others) {
            if (other.IsSame(edge) || BRep_Tool::Degenerated(TopoDS::Edge(other))) continue;
            const std::optional<gp_Dir> next = tangentAway(TopoDS::Edge(other), v);
            if (!next || away->Angle(*next) > kMostFold) return true;
        }
    }
    return false;
}

}  // namespace

bool fitsAtAGlance(const BodyTopology& topo, const BlendSet& set) {
    // A chamfer left for the fix would be added to a builder twice: once to name its
    // edges, once to build it.
    if (set.kind != BlendKind::fillet || set.edges.empty()) return false;
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge, edgesAt;
    TopExp::MapShapesAndAncestors(topo.shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    TopExp::MapShapesAndUniqueAncestors(topo.shape, TopAbs_VERTEX, TopAbs_EDGE, edgesAt);
    for (int tag : set.edges) {
        const auto found = topo.byTag.find(tag);
        if (found == topo.byTag.end() || found->second.kind != Kind::edge) return false;
        const TopoDS_Edge edge = TopoDS::Edge(topo.edges(found->second.index));
        const std::optional<Segment> along = segmentOf(edge);
        const TopTools_ListOfShape* faces = facesOfEdge.Seek(edge);
        if (!along || !faces || faces->Extent() != 2 || continued(edge, edgesAt)) return false;
        const TopoDS_Face f1 = TopoDS::Face(faces->First()), f2 = TopoDS::Face(faces->Last());
        const std::optional<gp_Dir> n1 = planeNormal(f1), n2 = planeNormal(f2);
        if (f1.IsSame(f2) || !n1 || !n2) return false;
        const double fold = n1->Angle(*n2);
        if (fold < kLeastFold || fold > kMostFold) return false;
        const double setBack = set.size * std::tan(fold / 2);
        if (!roomOnFace(f1, *n1, edge, *along, setBack) || !roomOnFace(f2, *n2, edge, *along, setBack)) return false;
    }
    return true;
}

}  // namespace mk
