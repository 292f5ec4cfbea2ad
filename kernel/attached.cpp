// Orphan and attached geometry behind one look-up, and parameter scales.
#include "kernel/attached.h"
#include "kernel/classes.h"

#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/units.h"

#include <BRep_Tool.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <TopoDS.hxx>

namespace mk {

Handle(Geom_Curve) curveGeometry(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    const Resolved& found = requireKind(r, Kind::curve, argument, number, tag);
    // An orphan is its own top record. For attached geometry the top record is the body, and the
    // edge has to be found through the topology maps.
    if (found.top->tag == tag) return found.top->curve;
    const BodyTopology& topo = *found.top->topo;
    const TopoDS_Edge& edge = TopoDS::Edge(topo.edges(topo.edgeOfCurve.at(tag)));
    double first = 0, last = 0;
    // With the edge's location applied: body coordinates.
    return untrimmed(BRep_Tool::Curve(edge, first, last));
}

Handle(Geom_Surface) surfaceGeometry(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    const Resolved& found = requireKind(r, Kind::surface, argument, number, tag);
    if (found.top->tag == tag) return found.top->surface;
    const BodyTopology& topo = *found.top->topo;
    // This overload applies the face's location too, so the surface is in body coordinates like
    // the curve.
    return untrimmed(BRep_Tool::Surface(TopoDS::Face(topo.faces(topo.faceOfSurface.at(tag)))));
}

// Gives an edge's curve its tag on first request and the same tag afterwards. The body is const,
// yet its topology maps are filled in here.
int curveTagOfEdge(const Record& body, int edgeIndex) {
    const BodyTopology& topo = *body.topo;
    auto it = topo.curveOfEdge.find(edgeIndex);
    if (it != topo.curveOfEdge.end()) return it->second;
    const int tag = Session::get().newTag(Kind::curve, body.tag);
    // Both directions are stored: this map keeps the tag stable, the next lets curveGeometry get
    // from the tag back to the edge.
    topo.curveOfEdge[edgeIndex] = tag;
    topo.edgeOfCurve[tag] = edgeIndex;
    return tag;
}

// Works for faces as curveTagOfEdge does for edges; surfaceGeometry depends on the reverse entry.
int surfaceTagOfFace(const Record& body, int faceIndex) {
    const BodyTopology& topo = *body.topo;
    auto it = topo.surfaceOfFace.find(faceIndex);
    if (it != topo.surfaceOfFace.end()) return it->second;
    const int tag = Session::get().newTag(Kind::surface, body.tag);
    topo.surfaceOfFace[faceIndex] = tag;
    topo.faceOfSurface[tag] = faceIndex;
    return tag;
}

ParameterScale parameterScale(const Handle(Geom_Surface)& surface) {
    Handle(Geom_Surface) s = untrimmed(surface);
    // An offset surface shares the parameters of its basis, so the basis decides the scale.
    if (auto offset = Handle(Geom_OffsetSurface)::DownCast(s)) s = offset->BasisSurface();
    // Both plane parameters are lengths. On a cylinder u is an angle and keeps 1, while v runs
    // along the axis and scales.
    if (s->IsKind(STANDARD_TYPE(Geom_Plane))) return {units::kScale, units::kScale};
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)) || s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)) ||
        s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
        return {1, units::kScale};
    // Spheres and tori end here, as both their parameters are angles.
    return {1, 1};
}

double parameterScale(const Handle(Geom_Curve)& curve) {
    // A circle, for instance, is parameterised by angle and gets 1.
    return untrimmed(curve)->IsKind(STANDARD_TYPE(Geom_Line)) ? units::kScale : 1.0;
}

}  // namespace mk
