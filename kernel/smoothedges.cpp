// Smoothness questions: edges continuing an edge with tangent continuity, and
// whether the faces on either side of an edge meet without a crease.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/pkedits.h"
#include "kernel/smoothness.h"
#include "kernel/tagtransfer.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>

#include <algorithm>
#include <cmath>
#include <deque>

namespace mk {

namespace {

// The outward normal of the face at the edge's parameter t.
std::optional<gp_Dir> normalAlong(const TopoDS_Edge& edge, const TopoDS_Face& face, double t) {
    double first = 0, last = 0;
    // The pcurve is the edge drawn in the face's (u, v) plane and runs on the edge's own
    // parameter, so t leads to a surface point without projecting anything. An edge with no pcurve
    // on this face yields no normal.
    const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, first, last);
    if (pcurve.IsNull()) return std::nullopt;
    const gp_Pnt2d uv = pcurve->Value(t);
    // Standard_False leaves the surface unrestricted to the face's bounds, which one point
    // evaluation does not need.
    BRepAdaptor_Surface surface(face, Standard_False);
    gp_Pnt p;
    gp_Vec du, dv;
    surface.D1(uv.X(), uv.Y(), p, du, dv);
    const gp_Vec n = du.Crossed(dv);
    // At a singular point such as a cone's apex the derivatives vanish or run parallel, and gp_Dir
    // would throw on the null product.
    if (n.Magnitude() < 1e-12) return std::nullopt;
    // du x dv follows the surface alone, so a reversed face needs its normal flipped to point out
    // of the body.
    return face.Orientation() == TopAbs_REVERSED ? gp_Dir(n.Reversed()) : gp_Dir(n);
}

}  // namespace

std::optional<gp_Dir> tangentAway(const TopoDS_Edge& edge, const TopoDS_Vertex& vertex) {
    BRepAdaptor_Curve curve(edge);
    TopoDS_Vertex first, last;
    TopExp::Vertices(edge, first, last);
    // Vertices pairs first with FirstParameter whatever the edge's orientation. A vertex that is
    // not the first is taken for the last, so the caller must pass one of the edge's own; a closed
    // edge answers for its start.
    const bool atStart = first.IsSame(vertex);
    const double t = atStart ? curve.FirstParameter() : curve.LastParameter();
    gp_Pnt p;
    gp_Vec d;
    curve.D1(t, p, d);
    if (d.Magnitude() < 1e-12) return std::nullopt;
    // Both ends are read along the curve: the end's tangent points back into the edge.
    if (!atStart) d.Reverse();
    // On a line from (0,0,0) to (10,0,0) the start gives (1,0,0) and the end (-1,0,0).
    return gp_Dir(d);
}

bool edgeIsSmooth(const TopoDS_Shape& body, const TopoDS_Edge& edge, double angle) {
    if (BRep_Tool::Degenerated(edge)) return false;
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_EDGE, TopAbs_FACE, faces);
    const int i = faces.FindIndex(edge);
    // The index is 0 for an edge the body does not hold, and must be tested before faces(i) is
    // read. A border edge, or one shared by three faces, has no pair to compare and counts as not
    // smooth.
    if (i == 0 || faces(i).Extent() != 2) return false;
    // The uses of the edge in the two faces, oriented as in the body.
    const TopoDS_Face a = TopoDS::Face(faces(i).First()), b = TopoDS::Face(faces(i).Last());
    if (a.IsSame(b)) return true;  // a seam
    BRepAdaptor_Curve curve(edge);
    constexpr int kSamples = 5;
    for (int k = 0; k < kSamples; ++k) {
        // Samples sit in the middle of five equal spans: on a range of 0 to 10 they fall at 1, 3,
        // 5, 7 and 9. The ends are left out, since normals may be undefined at a vertex.
        const double t = curve.FirstParameter() + (curve.LastParameter() - curve.FirstParameter()) * (k + 0.5) / kSamples;
        const std::optional<gp_Dir> na = normalAlong(edge, a, t), nb = normalAlong(edge, b, t);
        // Both normals point outward, so a flat joint gives 0 and a cube's edge pi/2. A missing
        // normal counts as a crease.
        if (!na || !nb || na->Angle(*nb) > angle) return false;
    }
    return true;
}

std::vector<TopoDS_Edge> tangentChain(const TopoDS_Shape& body, const TopoDS_Edge& edge) {
    TopTools_IndexedDataMapOfShapeListOfShape edgesAt;
    TopExp::MapShapesAndUniqueAncestors(body, TopAbs_VERTEX, TopAbs_EDGE, edgesAt);
    // The chain is both the result and the list of edges already seen; the queue holds those whose
    // ends are still to be explored.
    std::vector<TopoDS_Edge> chain{edge};
    std::deque<TopoDS_Edge> todo{edge};
    constexpr double kTangent = 1e-3;  // radians between the tangents at a joint
    while (!todo.empty()) {
        const TopoDS_Edge current = todo.front();
        todo.pop_front();
        TopoDS_Vertex ends[2];
        TopExp::Vertices(current, ends[0], ends[1]);
        for (const TopoDS_Vertex& v : ends) {
            if (v.IsNull() || !edgesAt.Contains(v)) continue;
            const std::optional<gp_Dir> out = tangentAway(current, v);
            if (!out) continue;
            for (const TopoDS_Shape& other : edgesAt.FindFromKey(v)) {
                const TopoDS_Edge next = TopoDS::Edge(other);
                if (BRep_Tool::Degenerated(next) || next.IsSame(current)) continue;
                // IsSame ignores orientation, so an edge joins once whichever way it is met, and a
                // closed ring of tangent edges ends the search.
                if (std::any_of(chain.begin(), chain.end(), [&](const TopoDS_Edge& e) { return e.IsSame(next); }))
                    continue;
                const std::optional<gp_Dir> in = tangentAway(next, v);
                // Continuing means leaving the joint the opposite way.
                if (!in || out->Angle(in->Reversed()) > kTangent) continue;
                chain.push_back(next);
                todo.push_back(next);
            }
        }
    }
    return chain;
}

}  // namespace mk

using namespace mk;

// The outputs are cleared ahead of the fenced call, so a failing call leaves a count of 0 and a
// null array.
int PK_EDGE_find_g1_edges(int edge, const pkx::G1Options*, double, int* n, int** edges) {
    if (n) *n = 0;
    if (edges) *edges = nullptr;
    return fenced("PK_EDGE_find_g1_edges", [&] {
        const Resolved r = requireSub(edge, Kind::edge, "edge");
        const std::vector<TopoDS_Edge> chain = tangentChain(r.top->topo->shape, edgeShape(r));
        std::vector<int> tags;
        // Starts at 1 because chain[0] is the edge asked about. An edge without a tag is left out.
        for (size_t i = 1; i < chain.size(); ++i)
            if (const int tag = tagOfSubShape(*r.top, chain[i])) tags.push_back(tag);
        outTags(tags, n, edges, 4);
    });
}

int PK_EDGE_is_smooth(int edge, double tolerance, bool* is_smooth) {
    return fenced("PK_EDGE_is_smooth", [&] {
        if (!is_smooth) fail(pkx::err::bad_argument, "is_smooth", 3);
        // The tolerance is an angle in radians. A NaN has to be refused: no angle compares greater
        // than it, so a crease would pass as smooth.
        if (!std::isfinite(tolerance) || tolerance < 0) fail(pkx::err::bad_argument, "tolerance", 2);
        const Resolved r = requireSub(edge, Kind::edge, "edge");
        *is_smooth = edgeIsSmooth(r.top->topo->shape, edgeShape(r), tolerance);
    });
}
