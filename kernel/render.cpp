// Display output: a body's edges and facets handed to the frustrum's
// graphical-output functions, one segment per edge or face. Triangulations are
// cached on the faces, so re-rendering after an edit only meshes changed faces.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/meshing.h"
#include "kernel/units.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <cmath>
#include <set>
#include <vector>

using namespace mk;

namespace {

// Lengths are divided by the scale to leave inside units; directions must keep their unit length
// and go out as they are.
void vecOut(std::vector<double>& out, const gp_XYZ& v, bool length) {
    const double s = length ? 1.0 / units::kScale : 1.0;
    out.insert(out.end(), {v.X() * s, v.Y() * s, v.Z() * s});
}

// Holds the function table by reference, so the caller's copy must outlive it. For each body the
// calls run open, then the segments, then close, with the body's tag on the outer pair.
struct Segments {
    const pkx::Frustrum& f;
    int body;

    // A function that was not registered is skipped, which lets open and close be absent. The
    // meaning of ngeom depends on the kind: a count of numbers for lines, circles and ellipses, a
    // count of vectors for polylines and facets.
    void call(void (*fn)(int, int, const int*, int, const double*, int, const int*, int*), int segtype, int tag,
              int kind, const std::vector<double>& geom, int ngeom) const {
        if (!fn) return;
        const int tags[1] = {tag};
        const int lntp[2] = {pkx::go::visible, kind};
        int code = 0;
        fn(segtype, 1, tags, ngeom, geom.empty() ? nullptr : geom.data(), 2, lntp, &code);
    }
    void open() const { call(f.go_open_segment, pkx::go::segment_body, body, 0, {}, 0); }
    void close() const { call(f.go_close_segment, pkx::go::segment_body, body, 0, {}, 0); }
    void segment(int segtype, int tag, int kind, const std::vector<double>& geom, int ngeom) const {
        call(f.go_segment, segtype, tag, kind, geom, ngeom);
    }
};

// Resolves the whole list before anything is drawn, so a bad tag in third place fails without
// output for the first two. The returned pointers keep the records alive while the output
// functions run.
std::vector<RecordPtr> requireBodies(int n, const int* topols) {
    if (n <= 0 || !topols) fail(pkx::err::bad_argument, "topols", 2);
    std::vector<RecordPtr> bodies;
    for (int i = 0; i < n; ++i) bodies.push_back(requireBody(topols[i], "topols", 2).top);
    return bodies;
}

// Only the segment function is required, as nothing could be drawn without it.
void requireGraphicalOutput() {
    if (!Session::get().frustrum.go_segment) fail(pkx::err::no_frustrum, "frustrum", 0);
}

// Seams of periodic faces and degenerate edges are not part of the drawn outline.
std::set<int> hiddenEdges(const BodyTopology& topo) {
    // Holds indices into topo.edges, the same numbering the drawing loop walks. A seam is
    // recognised by lying on its face twice, so it has to be looked for face by face.
    std::set<int> hidden;
    for (int i = 1; i <= topo.faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(topo.faces(i));
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next())
            if (BRep_Tool::IsClosed(TopoDS::Edge(ex.Current()), face)) hidden.insert(topo.edges.FindIndex(ex.Current()));
    }
    for (int i = 1; i <= topo.edges.Extent(); ++i)
        if (BRep_Tool::Degenerated(TopoDS::Edge(topo.edges(i)))) hidden.insert(i);
    return hidden;
}

// Samples the curve within the deflection and angle limits, then splits chords longer than
// `longest`; 0 turns the splitting off. Points are appended to geom as three numbers each, both
// ends included.
void polylineOf(const BRepAdaptor_Curve& curve, double t0, double t1, double deflection, double angle,
                double longest, std::vector<double>& geom) {
    GCPnts_TangentialDeflection sampler(curve, t0, t1, angle, deflection, 2);
    std::vector<gp_Pnt> pts;
    for (int i = 1; i <= sampler.NbPoints(); ++i) pts.push_back(sampler.Value(i));
    // With fewer than two samples the ends stand in, so a polyline has at least one chord.
    if (pts.size() < 2) pts = {curve.Value(t0), curve.Value(t1)};
    std::vector<double> params;
    for (int i = 1; i <= sampler.NbPoints(); ++i) params.push_back(sampler.Parameter(i));
    vecOut(geom, pts.front().XYZ(), true);
    for (size_t i = 1; i < pts.size(); ++i) {
        // The counts differ only when the ends replaced the samples; there is then no parameter
        // for each point to split by.
        if (longest > 0 && params.size() == pts.size()) {
            // A chord of 10 with a limit of 4 gives ceil(2.5) = 3 pieces, so two points are added,
            // at one and two thirds of the parameter step. They are evaluated on the curve, not on
            // the chord.
            const int pieces = int(std::ceil(pts[i - 1].Distance(pts[i]) / longest));
            for (int k = 1; k < pieces; ++k)
                vecOut(geom, curve.Value(params[i - 1] + (params[i] - params[i - 1]) * k / pieces).XYZ(), true);
        }
        vecOut(geom, pts[i].XYZ(), true);
    }
}

// Lines, circles and ellipses go out as exact parameters, and the tolerances matter only to the
// other curves. One edge makes one segment.
void renderEdge(const Segments& out, const TopoDS_Edge& shape, int tag, const Tolerances& tol, double longest) {
    // The edge's own direction is its curve's: drawn forward whatever its use in faces.
    const TopoDS_Edge edge = TopoDS::Edge(shape.Oriented(TopAbs_FORWARD));
    // The adaptor applies the edge's placement, so its values are already in the body's
    // coordinates.
    BRepAdaptor_Curve curve(edge);
    const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
    std::vector<double> geom;
    switch (curve.GetType()) {
    case GeomAbs_Line: {
        const gp_Pnt a = curve.Value(t0), b = curve.Value(t1);
        vecOut(geom, a.XYZ(), true);
        vecOut(geom, b.XYZ(), true);
        // Two end points and a unit direction make the 9 numbers announced below.
        vecOut(geom, curve.Line().Direction().XYZ(), false);
        out.segment(pkx::go::segment_edge, tag, pkx::go::line, geom, 9);
        return;
    }
    case GeomAbs_Circle: {
        const gp_Circ circle = curve.Circle();
        vecOut(geom, circle.Location().XYZ(), true);
        vecOut(geom, circle.Axis().Direction().XYZ(), false);
        geom.push_back(units::lengthOut(circle.Radius()));
        // A full turn has no ends to report: centre, axis and radius are 7 numbers, and an arc
        // adds its start and end for 13. The slack keeps a closed circle from becoming an arc
        // through rounding.
        if (t1 - t0 >= 2 * M_PI - 1e-9) {
            out.segment(pkx::go::segment_edge, tag, pkx::go::circle, geom, 7);
            return;
        }
        vecOut(geom, curve.Value(t0).XYZ(), true);
        vecOut(geom, curve.Value(t1).XYZ(), true);
        out.segment(pkx::go::segment_edge, tag, pkx::go::arc, geom, 13);
        return;
    }
    case GeomAbs_Ellipse: {
        const gp_Elips ellipse = curve.Ellipse();
        vecOut(geom, ellipse.Location().XYZ(), true);
        vecOut(geom, ellipse.Axis().Direction().XYZ(), false);
        // An ellipse also needs the direction of its major axis, which fixes its turn about the
        // normal. That makes 3 + 3 + 3 + 2 = 11 numbers, or 17 with the two ends of an arc.
        vecOut(geom, ellipse.XAxis().Direction().XYZ(), false);
        geom.push_back(units::lengthOut(ellipse.MajorRadius()));
        geom.push_back(units::lengthOut(ellipse.MinorRadius()));
        if (t1 - t0 >= 2 * M_PI - 1e-9) {
            out.segment(pkx::go::segment_edge, tag, pkx::go::ellipse, geom, 11);
            return;
        }
        vecOut(geom, curve.Value(t0).XYZ(), true);
        vecOut(geom, curve.Value(t1).XYZ(), true);
        out.segment(pkx::go::segment_edge, tag, pkx::go::ellipse_arc, geom, 17);
        return;
    }
    default: {
        // Free-form edges come as points, within the same chord limits.
        polylineOf(curve, t0, t1, tol.deflection, tol.angle, longest, geom);
        // Here the count is of points: 12 numbers are announced as 4.
        out.segment(pkx::go::segment_edge, tag, pkx::go::polyline, geom, int(geom.size() / 3));
        return;
    }
    }
}

}  // namespace

// Arguments, bodies and the output function are checked before the first segment opens, so a
// refused call draws nothing.
int PK_TOPOL_render_line(int n, const int* topols, int transf, int view, const pkx::RenderLineOptions* options) {
    return fenced("PK_TOPOL_render_line", [&] {
        if (transf != 0) fail(pkx::err::unsupported, "transf", 3);
        if (view != 0) fail(pkx::err::unsupported, "view", 4);
        std::vector<RecordPtr> bodies = requireBodies(n, topols);
        requireGraphicalOutput();
        pkx::RenderLineOptions o = options ? *options : pkx::RenderLineOptions{};
        // A tolerance that is switched off is passed on as 0, whatever value its field holds.
        const Tolerances tol = displayTolerances(o.chord_tol_on ? o.chord_tol : 0, o.chord_angle_on ? o.chord_angle : 0);
        // Converted to inside units because polylineOf measures its chords there.
        const double longest = o.max_chord_on && o.max_chord > 0 ? units::lengthIn(o.max_chord) : 0.0;
        // Copied: the segment functions may call back in and create entities.
        const pkx::Frustrum f = Session::get().frustrum;
        for (const RecordPtr& body : bodies) {
            const BodyTopology& topo = *body->topo;
            // Worked out once per body, since finding the seams walks the edges of each face.
            const std::set<int> hidden = hiddenEdges(topo);
            Segments out{f, body->tag};
            out.open();
            for (int i = 1; i <= topo.edges.Extent(); ++i)
                if (!hidden.contains(i)) renderEdge(out, TopoDS::Edge(topo.edges(i)), topo.edgeTags[i - 1], tol, longest);
            out.close();
        }
    });
}

int PK_TOPOL_render_facet(int n, const int* topols, int transf, int view, const pkx::RenderFacetOptions* options) {
    return fenced("PK_TOPOL_render_facet", [&] {
        if (transf != 0) fail(pkx::err::unsupported, "transf", 3);
        if (view != 0) fail(pkx::err::unsupported, "view", 4);
        std::vector<RecordPtr> bodies = requireBodies(n, topols);
        requireGraphicalOutput();
        pkx::RenderFacetOptions o = options ? *options : pkx::RenderFacetOptions{};
        // The finer of the curve and surface limits that are on.
        auto finer = [](bool aOn, double a, bool bOn, double b) {
            // 0 stands for no usable limit. With 0.1 and 0.05 both on the result is 0.05; with
            // only the first on it is 0.1; a NaN, infinite or negative value counts as off.
            double v = 0;
            if (aOn && std::isfinite(a) && a > 0) v = a;
            if (bOn && std::isfinite(b) && b > 0) v = v > 0 ? std::min(v, b) : b;
            return v;
        };
        const Tolerances tol =
            displayTolerances(finer(o.curve_chord_tol_on, o.curve_chord_tol, o.surface_plane_tol_on, o.surface_plane_tol),
                              finer(o.curve_chord_angle_on, o.curve_chord_angle, o.surface_plane_angle_on,
                                    o.surface_plane_angle));
        const pkx::Frustrum f = Session::get().frustrum;
        for (const RecordPtr& body : bodies) {
            const BodyTopology& topo = *body->topo;
            // Pairs each changed face with the input face it replaced, so that its mesh can start
            // from the old facets.
            std::vector<FormerFace> formers;
            for (const auto& [index, former] : topo.formerFaces)
                formers.push_back(FormerFace{TopoDS::Face(topo.faces(index)), former});
            // Meshing comes before the body's segment opens, so a failure in it leaves no segment
            // unclosed.
            meshInPlace(topo.shape, tol, formers);
            // Meshed now: the former faces have served (a finer drawing meshes in full).
            topo.formerFaces.clear();
            Segments out{f, body->tag};
            out.open();
            std::vector<double> geom;
            for (int i = 1; i <= topo.faces.Extent(); ++i) {
                // The buffer is reused from face to face and must be emptied, or a face would
                // repeat the facets before it.
                geom.clear();
                // Each facet writes its positions first and its normals after them, the normals
                // unscaled.
                for (const Facet& facet : facetsOf(TopoDS::Face(topo.faces(i)))) {
                    for (const gp_XYZ& p : facet.position) vecOut(geom, p, true);
                    for (const gp_XYZ& v : facet.normal) vecOut(geom, v, false);
                }
                // A face without facets gets no segment. The count is of vectors, positions and
                // normals together.
                if (!geom.empty())
                    out.segment(pkx::go::segment_facets, topo.faceTags[i - 1], pkx::go::facets, geom,
                                int(geom.size() / 3));
            }
            out.close();
        }
    });
}
