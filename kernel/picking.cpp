// Ray picking of faces and of edges near the ray, and the nearest point of
// entities to a position. Bodies whose box the ray misses are skipped at once.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/pickcache.h"
#include "kernel/units.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IntCurvesFace_Intersector.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

using namespace mk;

namespace {

// Answers two kinds of question: what a ray meets or passes near, and which entity lies nearest to
// a position. A pick checks its arguments and resolves every body first, then carries the world
// ray into each body's own coordinates, where the cached boxes discard what the ray cannot reach.
// Faces, edges and vertices gather hits in separate lists, which are brought back to world
// coordinates body by body, sorted by distance and cut to the asked counts. The position query
// uses neither ray nor cache: it measures each entity in turn and keeps the nearest.
struct Hit {
    int topol;
    int bodyIndex;
    gp_Pnt point;
    double along;  // millimetres
};

pkx::PickHit hitOut(const Hit& h) {
    pkx::PickHit out;
    out.topol = h.topol;
    out.body_index = h.bodyIndex;
    pointOut(h.point, out.point);
    out.distance = units::lengthOut(h.along);
    return out;
}

// The distance from the ray's location to the far side of a box, along the ray.
double reachThrough(const Bnd_Box& box, const gp_Lin& ray) {
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    // The farthest corner bounds the distance to every point of the box, so a segment this long
    // leaves the box whichever way the ray points. From the origin, a farthest corner at (3, 4,
    // 12) gives 13.
    double reach = 0;
    for (double x : {x0, x1})
        for (double y : {y0, y1})
            for (double z : {z0, z1}) reach = std::max(reach, ray.Location().Distance(gp_Pnt(x, y, z)));
    return reach;
}

// Straight edges against the ray in closed form: the nearest points on the edge and
// on the ray (the ray starts at its location). Empty for other edges.
std::optional<std::pair<gp_Pnt, gp_Pnt>> segmentNearRay(const TopoDS_Edge& edge, const gp_Lin& ray, double) {
    BRepAdaptor_Curve curve(edge);
    if (curve.GetType() != GeomAbs_Line) return std::nullopt;
    const gp_Pnt a = curve.Value(curve.FirstParameter()), b = curve.Value(curve.LastParameter());
    const gp_XYZ d1 = b.XYZ() - a.XYZ(), d2 = ray.Direction().XYZ(), r = a.XYZ() - ray.Location().XYZ();
    const double aa = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
    // An edge without length would make the divisions by aa below meaningless, so it is left to
    // the general distance search.
    if (aa < 1e-300) return std::nullopt;
    // Minimises the distance between a + d1 * s and location + d2 * t. The value denom shrinks to
    // zero as the lines become parallel, hence the test relative to aa * e; s = 0 is then as good
    // as any other. For an edge from (-1, 2, 5) to (3, 2, 5) and a ray from the origin along z: aa
    // = 16, e = 1, f = 5, c = -4, bb = 0, so s = 4 / 16 = 0.25 and t = 5. The points are (0, 2, 5)
    // and (0, 0, 5), 2 apart.
    const double c = d1.Dot(r), bb = d1.Dot(d2), denom = aa * e - bb * bb;
    // Nearest parameters on the segment (s in [0, 1]) and the ray (t >= 0).
    double s = denom > 1e-12 * aa * e ? std::clamp((bb * f - c * e) / denom, 0.0, 1.0) : 0.0;
    // Computed from the clamped s, so that t belongs to the point actually kept on the edge.
    double t = (bb * s + f) / e;
    // The nearest point lies behind the ray's start, so the start itself is used and s is found
    // again as its projection onto the edge.
    if (t < 0) {
        t = 0;
        s = std::clamp(-c / aa, 0.0, 1.0);
    }
    return std::pair{gp_Pnt(a.XYZ() + d1 * s), gp_Pnt(ray.Location().XYZ() + d2 * t)};
}

// An edge that a face uses twice: the seam of a periodic surface.
bool isSeam(const TopoDS_Edge& edge, const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge) {
    const int index = facesOfEdge.FindIndex(edge);
    // The map counts from 1 and FindIndex gives 0 for a shape it does not hold, which must not be
    // used for a lookup.
    if (index == 0) return false;
    for (const TopoDS_Shape& face : facesOfEdge(index))
        if (BRep_Tool::IsClosed(edge, TopoDS::Face(face))) return true;
    return false;
}

// Adds at most one hit per edge, with ray, limit and result all in the body's coordinates.
// Straight edges are solved in closed form, others by a general distance search against a finite
// piece of the ray.
void pickEdges(const BodyTopology& topo, const PickCache& cache, int bodyIndex, const gp_Lin& ray, double limit,
               double reach, std::vector<Hit>& hits) {
    // The distance search needs a bounded shape, so the ray is cut at reach. It must be above
    // zero, since no edge can be made between equal points, and long enough to pass the body, or
    // far edges would be missed.
    const TopoDS_Edge rayEdge = BRepBuilderAPI_MakeEdge(ray.Location(), ray.Location().Translated(gp_Vec(ray.Direction()) * reach));
    for (int i = 1; i <= topo.edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(topo.edges(i));
        // Degenerated edges have no curve in space to measure against.
        if (BRep_Tool::Degenerated(edge)) continue;
        // A copy is widened, because the cached box serves later picks with other limits. The box
        // test sees a line without a start, so edges behind the ray can pass it and are left to
        // the distance tests below.
        Bnd_Box box = cache.edgeBox(i);
        box.Enlarge(limit);
        if (box.IsOut(ray)) continue;
        // A closed-form answer is final: an edge found too far away skips the general search as
        // well.
        if (auto near = segmentNearRay(edge, ray, limit)) {
            if (near->first.Distance(near->second) <= limit)
                hits.push_back(Hit{topo.edgeTags[size_t(i - 1)], bodyIndex, near->first, ray.Location().Distance(near->second)});
            continue;
        }
        BRepExtrema_DistShapeShape distance(edge, rayEdge);
        if (!distance.IsDone() || distance.NbSolution() == 0 || distance.Value() > limit) continue;
        // Several points may be equally near; the first solution stands for the edge. Shape 1 is
        // the edge and shape 2 the ray, in the order given above.
        const gp_Pnt onEdge = distance.PointOnShape1(1), onRay = distance.PointOnShape2(1);
        hits.push_back(Hit{topo.edgeTags[size_t(i - 1)], bodyIndex, onEdge, ray.Location().Distance(onRay)});
    }
}

// Where a body is shown: its transform, or where it is for 0.
gp_Trsf placementOf(int transf) {
    if (transf == 0) return gp_Trsf();
    auto t = Session::get().resolve(transf);
    return requireKind(t, Kind::transf, "transfs", 3, transf).top->trsf;
}

// A vertex that only closes a ring (a closed edge, or a seam of a periodic face)
// is no corner the user sees.
bool isRingVertex(const TopTools_IndexedDataMapOfShapeListOfShape& edgesOfVertex,
                  const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge, const TopoDS_Vertex& vertex) {
    const int index = edgesOfVertex.FindIndex(vertex);
    if (index == 0) return false;
    for (const TopoDS_Shape& e : edgesOfVertex(index)) {
        const TopoDS_Edge& edge = TopoDS::Edge(e);
        if (BRep_Tool::Degenerated(edge)) continue;
        TopoDS_Vertex first, last;
        TopExp::Vertices(edge, first, last);
        // One ordinary edge with two different ends is enough to make a corner. On a cylinder's
        // rim the vertex meets only the closed circle and the seam, so it is a ring vertex; a box
        // corner fails at its first edge.
        if (!first.IsSame(last) && !isSeam(edge, facesOfEdge)) return false;
    }
    return true;
}

void pickVertices(const BodyTopology& topo, int bodyIndex, const gp_Lin& ray, double limit, std::vector<Hit>& hits) {
    std::optional<TopTools_IndexedDataMapOfShapeListOfShape> edgesOfVertex, facesOfEdge;
    for (int i = 1; i <= topo.vertices.Extent(); ++i) {
        const TopoDS_Vertex& vertex = TopoDS::Vertex(topo.vertices(i));
        const gp_Pnt p = BRep_Tool::Pnt(vertex);
        const double along = gp_Vec(ray.Location(), p).Dot(gp_Vec(ray.Direction()));
        // The distance is to the endless line, so vertices behind the start have to be dropped by
        // the sign of their projection.
        if (along < 0 || ray.Distance(p) > limit) continue;
        // These maps walk the whole shape, so they are built only when a first vertex comes near
        // the ray, then serve the body's remaining vertices.
        if (!edgesOfVertex) {
            edgesOfVertex.emplace();
            facesOfEdge.emplace();
            TopExp::MapShapesAndUniqueAncestors(topo.shape, TopAbs_VERTEX, TopAbs_EDGE, *edgesOfVertex);
            TopExp::MapShapesAndUniqueAncestors(topo.shape, TopAbs_EDGE, TopAbs_FACE, *facesOfEdge);
        }
        if (isRingVertex(*edgesOfVertex, *facesOfEdge, vertex)) continue;
        hits.push_back(Hit{topo.vertexTags[size_t(i - 1)], bodyIndex, p, along});
    }
}

}  // namespace

int PK_BODY_pick_topols(int n, const int* bodies, const int* transfs, const pkx::Ray* ray,
                        const pkx::PickOptions* options, pkx::PickResults* results) {
    return fenced("PK_BODY_pick_topols", [&] {
        // Checked and cleared before the other arguments, so that a later failure leaves empty
        // lists rather than old pointers.
        if (!results) fail(pkx::err::bad_argument, "results", 6);
        *results = pkx::PickResults{};
        if (n < 0 || (n > 0 && !bodies)) fail(pkx::err::bad_argument, "bodies", 2);
        if (!ray || !allFinite(ray->location, 3) || !allFinite(ray->axis, 3)) fail(pkx::err::bad_argument, "ray", 4);
        const gp_Vec axis(ray->axis[0], ray->axis[1], ray->axis[2]);
        // A direction cannot be made from a zero vector, so this is refused here as a bad
        // argument.
        if (axis.Magnitude() < 1e-300) fail(pkx::err::bad_argument, "ray", 4);
        const pkx::PickOptions o = options ? *options : pkx::PickOptions{};
        if (o.max_faces < 0 || o.max_edges < 0 || o.max_vertices < 0 || !std::isfinite(o.edge_distance) ||
            o.edge_distance < 0 || !std::isfinite(o.vertex_distance) || o.vertex_distance < 0)
            fail(pkx::err::bad_option, "options", 5);
        const gp_Lin worldLine(pointIn(ray->location), gp_Dir(axis));
        const double edgeLimit = units::lengthIn(o.edge_distance);
        const double vertexLimit = units::lengthIn(o.vertex_distance);

        std::vector<RecordPtr> records;
        std::vector<gp_Trsf> placements;
        // All bodies and transforms are resolved before any picking, so a bad tag late in the list
        // fails the call early.
        for (int i = 0; i < n; ++i) {
            records.push_back(requireBody(bodies[i], "bodies", 2).top);
            placements.push_back(transfs ? placementOf(transfs[i]) : gp_Trsf());
        }
        std::vector<Hit> faceHits, edgeHits, vertexHits;
        for (int i = 0; i < n; ++i) {
            const BodyTopology& topo = *records[size_t(i)]->topo;
            // The ray in the body's own coordinates; distances there scale by 1 / s.
            const gp_Trsf& toWorld = placements[size_t(i)];
            // A mirror can carry a negative scale factor, while lengths need its size. With a
            // scale of 2, a limit of 10 in the world is 5 in the body, and a hit 30 along the
            // body's line is 60 along the world ray.
            const double s = std::abs(toWorld.ScaleFactor());
            const gp_Lin line = worldLine.Transformed(toWorld.Inverted());
            const double limit = edgeLimit / s, vLimit = vertexLimit / s;
            // The lists are shared by all bodies; these sizes mark where this body's hits begin.
            const size_t firstFace = faceHits.size(), firstEdge = edgeHits.size(), firstVertex = vertexHits.size();
            PickCache& cache = pickCacheOf(topo);
            Bnd_Box box = cache.bodyBox();
            if (box.IsVoid()) continue;
            // The wider of the two limits is used, or an edge or vertex close to the ray but
            // outside the body's box would be lost with the whole body.
            box.Enlarge(std::max(limit, vLimit) + 1e-3);
            if (box.IsOut(line)) continue;
            if (o.max_faces > 0)
                for (int f = 1; f <= topo.faces.Extent(); ++f) {
                    // Only faces whose box the ray meets are worth an intersector.
                    Bnd_Box faceBox = cache.faceBox(f);
                    faceBox.Enlarge(1e-3);
                    if (faceBox.IsOut(line)) continue;
                    IntCurvesFace_Intersector& intersector = cache.intersector(f);
                    // Starting at parameter 0 leaves out crossings behind the ray. The line's
                    // direction has unit length, so the parameter is also the distance.
                    intersector.Perform(line, 0, std::numeric_limits<double>::max());
                    if (!intersector.IsDone()) continue;
                    // Each crossing is a hit of its own and counts towards max_faces: a sphere of
                    // radius 5 centred 20 ahead gives the same face at 15 and at 25.
                    for (int k = 1; k <= intersector.NbPnt(); ++k)
                        faceHits.push_back(Hit{topo.faceTags[size_t(f - 1)], i, intersector.Pnt(k), intersector.WParameter(k)});
                }
            if (o.max_edges > 0) pickEdges(topo, cache, i, line, limit, reachThrough(box, line) + limit, edgeHits);
            if (o.max_vertices > 0) pickVertices(topo, i, line, vLimit, vertexHits);
            // Back to world coordinates.
            for (auto* hits : {&faceHits, &edgeHits, &vertexHits}) {
                const size_t first = hits == &faceHits ? firstFace : hits == &edgeHits ? firstEdge : firstVertex;
                // Starts at this body's first hit, as those before it are already in world
                // coordinates and must not be transformed twice.
                for (size_t k = first; k < hits->size(); ++k) {
                    Hit& h = (*hits)[k];
                    h.point.Transform(toWorld);
                    h.along *= s;
                }
            }
        }
        // The sort is stable, so hits at equal distance keep the order of the bodies and, within a
        // body, of its topology maps.
        auto nearestFirst = [](const Hit& a, const Hit& b) { return a.along < b.along; };
        std::stable_sort(faceHits.begin(), faceHits.end(), nearestFirst);
        std::stable_sort(edgeHits.begin(), edgeHits.end(), nearestFirst);
        std::stable_sort(vertexHits.begin(), vertexHits.end(), nearestFirst);
        // Taking the smaller size keeps resize from padding a short list with empty hits: 3 hits
        // with a maximum of 1 leave 1, and none stay none.
        faceHits.resize(std::min(faceHits.size(), size_t(o.max_faces)));
        edgeHits.resize(std::min(edgeHits.size(), size_t(o.max_edges)));
        vertexHits.resize(std::min(vertexHits.size(), size_t(o.max_vertices)));

        OutArrays arrays;
        std::vector<pkx::PickHit> faces, edges, vertices;
        for (const Hit& h : faceHits) faces.push_back(hitOut(h));
        for (const Hit& h : edgeHits) edges.push_back(hitOut(h));
        for (const Hit& h : vertexHits) vertices.push_back(hitOut(h));
        results->faces = arrays.add(faces);
        results->n_faces = int(faces.size());
        results->edges = arrays.add(edges);
        results->n_edges = int(edges.size());
        results->vertices = arrays.add(vertices);
        results->n_vertices = int(vertices.size());
        arrays.keep();
    });
}

int PK_BODY_pick_topols_r_f(pkx::PickResults* results) {
    return fenced(
        "PK_BODY_pick_topols_r_f",
        [&] {
            // A null record is accepted. Clearing the record afterwards keeps a second call from
            // releasing the same pointers again.
            if (!results) return;
            Session::get().release(results->faces);
            Session::get().release(results->edges);
            Session::get().release(results->vertices);
            *results = pkx::PickResults{};
        },
        Needs::nothing);
}

int PK_TOPOL_range_array_vector(int n, const int* topols, const double position[3], const pkx::RangeArrayOptions*,
                                pkx::RangeResult* result) {
    return fenced("PK_TOPOL_range_array_vector", [&] {
        if (!result) fail(pkx::err::bad_argument, "result", 5);
        if (n <= 0 || !topols) fail(pkx::err::bad_argument, "topols", 2);
        if (!position || !allFinite(position, 3)) fail(pkx::err::bad_argument, "position", 3);
        const TopoDS_Vertex target = BRepBuilderAPI_MakeVertex(pointIn(position));
        // The best answer is built apart and copied out at the end, so a failure on any entity
        // leaves the caller's result untouched.
        pkx::RangeResult best;
        bool found = false;
        for (int i = 0; i < n; ++i) {
            auto r = Session::get().resolve(topols[i]);
            if (!r) fail(pkx::err::not_a_tag, "topols", 2, topols[i]);
            TopoDS_Shape shape;
            if (r->info.kind == Kind::body) shape = r->top->topo->shape;
            else if (r->info.kind == Kind::face) shape = faceShape(*r);
            else if (r->info.kind == Kind::edge) shape = edgeShape(*r);
            else fail(pkx::err::wrong_class, "topols", 2, topols[i]);
            BRepExtrema_DistShapeShape distance(shape, target);
            if (!distance.IsDone() || distance.NbSolution() == 0) fail(pkx::err::modelling_failure, "topols", 2, topols[i]);
            const double d = units::lengthOut(distance.Value());
            // The flag is needed because best.distance starts at 0, which no first entity could
            // beat. On a tie the earlier entity stays: distances 3, 1, 1 give the second.
            if (found && d >= best.distance) continue;
            found = true;
            best.topol = topols[i];
            best.distance = d;
            pointOut(distance.PointOnShape1(1), best.point);
        }
        *result = best;
    });
}
