// Geometry of faces and edges: oriented surfaces, a point inside a face, edge
// curves with their ends and sense, cylinders and cones, surface evaluation.
#include "kernel/attached.h"
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/curvegeom.h"
#include "kernel/units.h"

#include <BRepTools.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

using namespace mk;

namespace {

// Only the origin, the main axis and the X direction go out; the Y direction of the gp_Ax3 is not
// written.
void basisOut(const gp_Ax3& position, pkx::BasisSet& b) {
    pointOut(position.Location(), b.location);
    dirOut(position.Direction(), b.axis);
    dirOut(position.XDirection(), b.ref_direction);
}

// The orientation of the face as its body uses it.
TopAbs_Orientation orientationInBody(const Resolved& face) {
    // The indexed map finds a face by IsSame, which ignores orientation, so the key's own
    // orientation need not be the one in use. The explorer composes the orientations of the shells
    // and solids above the face, so the body is walked until the same face turns up. The first use
    // decides, and the cost grows with the number of faces.
    const BodyTopology& topo = *face.top->topo;
    const TopoDS_Shape& key = topo.faces(topo.byTag.at(face.tag).index);
    for (TopExp_Explorer ex(topo.shape, TopAbs_FACE); ex.More(); ex.Next())
        if (ex.Current().IsSame(key)) return ex.Current().Orientation();
    // Reached when the walk does not meet the face; the orientation stored with the key then
    // stands in.
    return key.Orientation();
}

}  // namespace

// The flag is true unless the body uses the face reversed, so true means that the face normal runs
// with the normal of the returned surface. Both outputs are required.
int PK_FACE_ask_oriented_surf(int face, int* surf, bool* orientation) {
    return fenced("PK_FACE_ask_oriented_surf", [&] {
        if (!surf || !orientation) fail(pkx::err::bad_argument, "surf", 2);
        Resolved r = requireSub(face, Kind::face, "face");
        *surf = surfaceTagOfFace(*r.top, r.top->topo->byTag.at(face).index);
        *orientation = orientationInBody(r) != TopAbs_REVERSED;
    });
}

namespace {

// A point inside the face in its surface's parameters: the middle of its parameter box
// when inside, otherwise the grid sample best surrounded by inside samples.
gp_Pnt2d interiorOf(const TopoDS_Face& f, int face) {
    // Works in the kernel's own parameters, without the scaling the callers see. The cheap test of
    // the box's middle settles plain faces; a face with a hole in the middle or a bent outline
    // goes on to the grid.
    double u0, u1, v0, v1;
    BRepTools::UVBounds(f, u0, u1, v0, v1);
    gp_Pnt2d best((u0 + u1) / 2, (v0 + v1) / 2);
    // One point is classified against the edges themselves; the sampled boundary the
    // grid needs costs more to build than a profile's whole face.
    if (BRepClass_FaceClassifier(f, best, 1e-7).State() == TopAbs_IN) return best;
    BRepTopAdaptor_FClass2d classifier(f, 1e-7);
    // A grid over the box; the inside sample farthest from the box's middle
    // rows is not needed: the first inside sample nearest the centre does.
    bool found = false;
    // Holds the score of the sample in best, where larger is better.
    double bestDistance = 0;
    constexpr int kSteps = 16;
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            // Samples sit in the middle of their cells, so none lies on the edge of the box. For u
            // from 0 to 16 they are 0.5, 1.5 and so on up to 15.5.
            const gp_Pnt2d p(u0 + (u1 - u0) * (i + 0.5) / kSteps, v0 + (v1 - v0) * (j + 0.5) / kSteps);
            if (classifier.Perform(p) != TopAbs_IN) continue;
            // Prefer samples whose neighbours are inside too: away from the boundary.
            int inside = 0;
            // Neighbours are half a cell away in each direction. For the first column the lower
            // neighbour therefore falls on u0, the edge of the box.
            const double du = (u1 - u0) / kSteps / 2, dv = (v1 - v0) / kSteps / 2;
            for (auto [a, b] : {std::pair{du, 0.0}, {-du, 0.0}, {0.0, dv}, {0.0, -dv}})
                inside += classifier.Perform(gp_Pnt2d(p.X() + a, p.Y() + b)) == TopAbs_IN;
            // The distance divided by the sum of the box's sides stays below 1, so one more inside
            // neighbour outweighs it: 4 - 0.3 = 3.7 beats 3 - 0 = 3. The tiny addend keeps the
            // divisor from being zero when the box has no size.
            const double score = inside - p.Distance(best) / (std::abs(u1 - u0) + std::abs(v1 - v0) + 1e-300);
            // The flag is needed because a score can be negative: a sample without inside
            // neighbours may get 0 - 0.2, which would lose to the starting 0 although it is the
            // only one found.
            if (!found || score > bestDistance) {
                found = true;
                bestDistance = score;
                best = p;
            }
        }
    // A face much thinner than a sixteenth of its box, such as a slanted sliver, can slip between
    // all the samples. That ends in an error rather than a point outside the face.
    if (!found) fail(pkx::err::modelling_failure, "face", 1, face);
    return best;
}

}  // namespace

int PK_FACE_find_interior_vec(int face, const pkx::InteriorOptions*, double uv[2], double point[3]) {
    return fenced("PK_FACE_find_interior_vec", [&] {
        if (!uv || !point) fail(pkx::err::bad_argument, "uv", 3);
        Resolved r = requireSub(face, Kind::face, "face");
        // The side on which the body uses the face plays no part in finding a point, so the face
        // is taken forward.
        const TopoDS_Face f = TopoDS::Face(faceShape(r).Oriented(TopAbs_FORWARD));
        const BodyTopology& topo = *r.top->topo;
        const int index = topo.byTag.at(face).index;
        gp_Pnt2d best;
        // The search is done once per face and its result is kept in the topology under the face's
        // index. The cached pair is in kernel parameters, so it must be stored before the scaling
        // below.
        if (auto known = topo.interiorPoints.find(index); known != topo.interiorPoints.end())
            best.SetCoord(known->second[0], known->second[1]);
        else
            best = interiorOf(f, face);
        // For a point that came from the cache this changes nothing, since emplace leaves an
        // existing key alone.
        topo.interiorPoints.emplace(index, std::array<double, 2>{best.X(), best.Y()});
        Handle(Geom_Surface) surface = BRep_Tool::Surface(f);
        const ParameterScale scale = parameterScale(surface);
        // Only the parameters handed out are divided by the scale; the surface is evaluated with
        // the unscaled ones. With a scale of 1000, a parameter of 50 goes out as 0.05.
        uv[0] = best.X() / scale.u;
        uv[1] = best.Y() / scale.v;
        pointOut(surface->Value(best.X(), best.Y()), point);
    });
}

int PK_EDGE_ask_geometry(int edge, bool want_interval, int* curve, int* curve_class, double ends[2][3],
                         PK_INTERVAL_s* interval, bool* sense) {
    return fenced("PK_EDGE_ask_geometry", [&] {
        if (!curve || !curve_class) fail(pkx::err::bad_argument, "curve", 3);
        Resolved r = requireSub(edge, Kind::edge, "edge");
        // Taken forward, the edge runs from first to last along its curve, which is what the ends,
        // the interval and the sense below rely on.
        const TopoDS_Edge e = TopoDS::Edge(edgeShape(r).Oriented(TopAbs_FORWARD));
        // Such an edge is shrunk to a point, as at the pole of a sphere. The ends and the interval
        // are left unwritten here, so a caller must look at the curve tag before reading them.
        if (BRep_Tool::Degenerated(e)) {
            // A degenerate edge has no curve.
            *curve = 0;
            *curve_class = 0;
            if (sense) *sense = true;
            return;
        }
        double first = 0, last = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(e, first, last);
        // An edge can carry only curves in the parameters of its faces; without a curve in space
        // there is nothing to give a tag to.
        if (c.IsNull()) fail(pkx::err::unsupported, "edge", 1, edge);
        *curve = curveTagOfEdge(*r.top, r.top->topo->byTag.at(edge).index);
        // The class is read from the entity behind the tag just obtained, so the tag has to come
        // first.
        auto resolved = Session::get().resolve(*curve);
        *curve_class = entityClass(*resolved);
        if (ends) {
            pointOut(c->Value(first), ends[0]);
            pointOut(c->Value(last), ends[1]);
            // A closed edge ends exactly where it starts.
            if (BRep_Tool::IsClosed(e)) std::copy(ends[0], ends[0] + 3, ends[1]);
        }
        // The interval needs both the request flag and somewhere to write; if either is lacking it
        // is skipped without an error.
        if (want_interval && interval) {
            const double scale = parameterScale(c);
            interval->value[0] = first / scale;
            interval->value[1] = last / scale;
        }
        // Edges of solids and sheets run along their curve.
        if (sense) *sense = true;
    });
}

int PK_CYL_ask(int cyl, pkx::CylSf* sf) {
    return fenced("PK_CYL_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "cyl_sf", 2);
        // The downcast gives a null handle for any surface that is not a cylinder, and the next
        // line turns that into wrong_class.
        Handle(Geom_CylindricalSurface) s = Handle(Geom_CylindricalSurface)::DownCast(surfaceGeometry(cyl, "cyl", 1));
        if (s.IsNull()) fail(pkx::err::wrong_class, "cyl", 1, cyl);
        basisOut(s->Position(), sf->basis_set);
        sf->radius = units::lengthOut(s->Radius());
    });
}

int PK_CONE_ask(int cone, pkx::ConeSf* sf) {
    return fenced("PK_CONE_ask", [&] {
        if (!sf) fail(pkx::err::bad_argument, "cone_sf", 2);
        Handle(Geom_ConicalSurface) s = Handle(Geom_ConicalSurface)::DownCast(surfaceGeometry(cone, "cone", 1));
        if (s.IsNull()) fail(pkx::err::wrong_class, "cone", 1, cone);
        basisOut(s->Position(), sf->basis_set);
        // RefRadius is the radius in the plane through the location written above, so the two
        // belong together. The half angle has no length in it and goes out unconverted, in
        // radians.
        sf->radius = units::lengthOut(s->RefRadius());
        sf->semi_angle = s->SemiAngle();
    });
}

int PK_SURF_eval_with_normal(int surf, double u, double v, int n_u_derivs, int n_v_derivs, bool, double (*p)[3],
                             double normal[3]) {
    return fenced("PK_SURF_eval_with_normal", [&] {
        if (!p || !normal) fail(pkx::err::bad_argument, "p", 7);
        if (!std::isfinite(u) || !std::isfinite(v)) fail(pkx::err::bad_argument, "uv", 2);
        // Only the point and the normal are given here; a request for derivatives is refused
        // rather than ignored.
        if (n_u_derivs != 0 || n_v_derivs != 0) fail(pkx::err::unsupported, "n_derivs", 4);
        Handle(Geom_Surface) s = surfaceGeometry(surf, "surf", 1);
        const ParameterScale scale = parameterScale(s);
        // First derivatives are enough for a normal. Where they give no direction, as at the apex
        // of a cone, the call fails before anything is written.
        GeomLProp_SLProps props(s, u * scale.u, v * scale.v, 1, 1e-9);
        if (!props.IsNormalDefined()) fail(1010, "uv", 2);
        pointOut(props.Value(), p[0]);
        // This is the normal of the surface itself; how a face uses the surface is not considered.
        dirOut(props.Normal(), normal);
    });
}

int PK_SURF_eval(int surf, double u, double v, int n_u_derivs, int n_v_derivs, bool triangular, double (*out)[3]) {
    return fenced("PK_SURF_eval", [&] {
        if (!out) fail(pkx::err::bad_argument, "out", 7);
        if (!std::isfinite(u) || !std::isfinite(v)) fail(pkx::err::bad_argument, "uv", 2);
        // Each count may be 0 or 1. The caller's array must hold (nu + 1)(nv + 1) vectors, or nu +
        // nv + 1 when triangular.
        if (n_u_derivs < 0 || n_u_derivs > 1 || n_v_derivs < 0 || n_v_derivs > 1)
            fail(pkx::err::unsupported, "n_derivs", 4);
        Handle(Geom_Surface) s = surfaceGeometry(surf, "surf", 1);
        const ParameterScale scale = parameterScale(s);
        gp_Pnt p;
        gp_Vec su, sv;
        s->D1(u * scale.u, v * scale.v, p, su, sv);
        pointOut(p, out[0]);
        // d P / d u outside = scale / 1000 * d P / d u inside, likewise for v.
        double du[3], dv[3];
        // Parameters are multiplied by the scale on the way in, so by the chain rule the
        // derivatives are multiplied by it on the way out.
        vectorOut(su, scale.u / units::kScale, du);
        vectorOut(sv, scale.v / units::kScale, dv);
        auto put = [&out](int index, const double* d) { std::copy(d, d + 3, out[index]); };
        if (triangular) {
            // The triangular form leaves out the mixed derivative and packs the rest: point, du,
            // dv when both are asked for, or dv in entry 1 when du is not.
            int next = 1;
            if (n_u_derivs == 1) put(next++, du);
            if (n_v_derivs == 1) put(next, dv);
            return;
        }
        // Entry (nv + 1) i + j: i derivatives in u, j in v.
        if (n_v_derivs == 1) put(1, dv);
        // With both counts 1 the order is point, dv, du, mixed, so du lands in entry 2. Without v
        // derivatives it lands in entry 1.
        if (n_u_derivs == 1) put(n_v_derivs + 1, du);
        if (n_u_derivs == 1 && n_v_derivs == 1) {
            gp_Pnt q;
            gp_Vec a, b, suu, svv, suv;
            s->D2(u * scale.u, v * scale.v, q, a, b, suu, svv, suv);
            // Both parameter scales apply to the mixed derivative, but the length is converted
            // only once.
            vectorOut(suv, scale.u * scale.v / units::kScale, out[3]);
        }
    });
}

int PK_SURF_parameterise_vector(int surf, const double position[3], double uv[2]) {
    return fenced("PK_SURF_parameterise_vector", [&] {
        if (!position || !uv) fail(pkx::err::bad_argument, "position", 2);
        for (int i = 0; i < 3; ++i)
            if (!std::isfinite(position[i])) fail(pkx::err::bad_argument, "position", 2);
        Handle(Geom_Surface) s = surfaceGeometry(surf, "surf", 1);
        GeomAPI_ProjectPointOnSurf projection(
            gp_Pnt(units::lengthIn(position[0]), units::lengthIn(position[1]), units::lengthIn(position[2])), s);
        // The count is tested first because LowerDistance raises an exception when there is no
        // projection. The limit is 1e-7 in the caller's length unit, converted like the point, so
        // a position off the surface is refused instead of being moved onto it.
        if (projection.NbPoints() == 0 || projection.LowerDistance() > units::lengthIn(1e-7)) fail(67, "position", 2);
        double pu = 0, pv = 0;
        projection.LowerDistanceParameters(pu, pv);
        const ParameterScale scale = parameterScale(s);
        // The inverse of the scaling in the evaluation calls, so these parameters can be passed to
        // them as they are.
        uv[0] = pu / scale.u;
        uv[1] = pv / scale.v;
    });
}
