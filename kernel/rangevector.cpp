// The nearest point of one vertex, edge or face to a position, for an entity shown
// moved by a transform: the position is taken into the body's coordinates, and the
// answer stays there, with the curve parameter or the surface's u and v.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/units.h"

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TopoDS.hxx>

using namespace mk;

namespace {

// Edge parameter of the nearest point, whatever part of the edge (inside or an end) it lies on.
double edgeParameter(const BRepExtrema_DistShapeShape& distance, const TopoDS_Edge& edge) {
    double t = 0;
    // The parameter can be asked of the solution only when the point lies inside the edge. At an
    // end the support is a vertex, and its stored parameter on this edge is read instead.
    if (distance.SupportTypeShape1(1) == BRepExtrema_IsOnEdge) distance.ParOnEdgeS1(1, t);
    else t = BRep_Tool::Parameter(TopoDS::Vertex(distance.SupportOnShape1(1)), edge);
    return t;
}

// Surface parameters of the nearest point; a point on the face's boundary is projected.
void faceParameters(const BRepExtrema_DistShapeShape& distance, const TopoDS_Face& face, double& u, double& v) {
    if (distance.SupportTypeShape1(1) == BRepExtrema_IsInFace) {
        distance.ParOnFaceS1(1, u, v);
        return;
    }
    // This projects onto the whole surface without the face's boundary. The point already lies on
    // the face, so the nearest projection is the one wanted.
    GeomAPI_ProjectPointOnSurf projection(distance.PointOnShape1(1), BRep_Tool::Surface(face));
    if (projection.NbPoints() == 0) fail(pkx::err::modelling_failure, "entity", 1);
    projection.LowerDistanceParameters(u, v);
}

}  // namespace

// Measures in the body's own coordinates, then fills one range from the first solution. A vertex
// gets a distance and a point, an edge also one parameter, a face two.
int PK_ENTITY_range_vector(int entity, int transf, const double vector[3], const pkx::RangeVectorOptions*,
                           pkx::RangeVectorResults* results) {
    return fenced("PK_ENTITY_range_vector", [&] {
        if (!results) fail(pkx::err::bad_argument, "results", 5);
        *results = pkx::RangeVectorResults{};
        if (!vector || !allFinite(vector, 3)) fail(pkx::err::bad_argument, "vector", 3);
        auto r = Session::get().resolve(entity);
        if (!r) fail(pkx::err::not_a_tag, "entity", 1, entity);
        // Stays the identity when transf is 0, so the position is then used as given.
        gp_Trsf toWorld;
        if (transf != 0) {
            auto t = Session::get().resolve(transf);
            toWorld = requireKind(t, Kind::transf, "transf", 2, transf).top->trsf;
        }
        // The inverse moves the position instead of the shape: if the transform shifts the body by
        // 10 along x, a position at x = 12 is measured from x = 2.
        const gp_Pnt position = pointIn(vector).Transformed(toWorld.Inverted());
        const BodyTopology* topo = r->top ? r->top->topo.get() : nullptr;
        // Refuses entities without a body topology, and tags that the topology does not list.
        if (!topo || !topo->byTag.contains(entity)) fail(pkx::err::wrong_class, "entity", 1, entity);
        const SubRef sub = topo->byTag.at(entity);
        TopoDS_Shape shape;
        // An index counts within its own kind's map, so the kind must pick the map.
        switch (r->info.kind) {
        case Kind::vertex: shape = topo->vertices(sub.index); break;
        case Kind::edge: shape = topo->edges(sub.index); break;
        case Kind::face: shape = topo->faces(sub.index); break;
        default: fail(pkx::err::wrong_class, "entity", 1, entity);
        }
        // The entity goes in first, so side 1 of every answer is the entity and side 2 the
        // position. Both helpers above read side 1.
        BRepExtrema_DistShapeShape distance(shape, BRepBuilderAPI_MakeVertex(position));
        if (!distance.IsDone() || distance.NbSolution() == 0) fail(pkx::err::modelling_failure, "entity", 1, entity);

        pkx::VectorRange range;
        range.distance = units::lengthOut(distance.Value());
        // Several points can tie, as on a circular edge seen from its centre. Solution 1 is used
        // here and in the helpers, so the point and parameters belong together.
        pointOut(distance.PointOnShape1(1), range.point);
        if (r->info.kind == Kind::edge) {
            const TopoDS_Edge& edge = TopoDS::Edge(shape);
            double first = 0, last = 0;
            Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
            // A degenerated edge has no 3D curve, so there is no parameter to report.
            if (curve.IsNull()) fail(pkx::err::unsupported, "entity", 1, entity);
            range.parameters[0] = edgeParameter(distance, edge) / parameterScale(curve);
        } else if (r->info.kind == Kind::face) {
            const TopoDS_Face& face = TopoDS::Face(shape);
            double u = 0, v = 0;
            faceParameters(distance, face, u, v);
            // The two directions scale separately, since on a cylinder u is an angle and v a
            // length.
            const ParameterScale scale = parameterScale(BRep_Tool::Surface(face));
            range.parameters[0] = u / scale.u;
            range.parameters[1] = v / scale.v;
        }
        OutArrays arrays;
        results->ranges = arrays.add(std::vector<pkx::VectorRange>{range});
        results->n_ranges = 1;
        // Called last, once the results point at the array, which the caller then gives back
        // through the function below.
        arrays.keep();
    });
}

// Releases the array and clears the struct, so it no longer points at freed memory; null is
// accepted.
int PK_ENTITY_range_vector_r_f(pkx::RangeVectorResults* results) {
    return fenced(
        "PK_ENTITY_range_vector_r_f",
        [&] {
            if (!results) return;
            Session::get().release(results->ranges);
            *results = pkx::RangeVectorResults{};
        },
        Needs::nothing);
}
