// Display meshing with OCCT's incremental mesher (Delabella, in parallel), the
// default mesher as a fallback for faces Delabella leaves empty, and facets
// with surface normals turned to the face's outside.
#include "kernel/meshing.h"

#include "kernel/units.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <optional>

namespace mk {

namespace {

constexpr double kDefaultChord = 1e-4;  // metres
constexpr double kDefaultAngle = M_PI / 30;

IMeshTools_Parameters parameters(const Tolerances& tol, IMeshTools_MeshAlgoType algo) {
    IMeshTools_Parameters p;
    p.Deflection = tol.deflection;
    p.Angle = tol.angle;
    p.Relative = false;
    p.InParallel = true;
    p.MeshAlgo = algo;
    return p;
}

}  // namespace

Tolerances displayTolerances(double chordMetres, double angle) {
    const double chord = std::isfinite(chordMetres) && chordMetres > 0 ? chordMetres : kDefaultChord;
    return Tolerances{units::lengthIn(chord), std::isfinite(angle) && angle > 0 ? angle : kDefaultAngle};
}

namespace {

// Every face already carries a triangulation at least as fine as asked for.
bool meshedFineEnough(const TopoDS_Shape& shape, double deflection) {
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location loc;
        Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
        if (tri.IsNull() || tri->Deflection() > deflection * (1 + 1e-9)) return false;
    }
    return true;
}

}  // namespace

void meshInPlace(const TopoDS_Shape& shape, const Tolerances& tol) {
    // The mesher rebuilds its model of the whole shape even when nothing needs meshing.
    if (meshedFineEnough(shape, tol.deflection)) return;
    BRepMesh_IncrementalMesh(shape, parameters(tol, IMeshTools_MeshAlgoType_Delabella));
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location loc;
        if (BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc).IsNull()) {
            BRepMesh_IncrementalMesh(shape, parameters(tol, IMeshTools_MeshAlgoType_Watson));
            return;
        }
    }
}

std::vector<Facet> facetsOf(const TopoDS_Face& face) {
    TopLoc_Location loc;
    Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
    if (tri.IsNull()) return {};
    const gp_Trsf trsf = loc.Transformation();
    const bool reversed = face.Orientation() == TopAbs_REVERSED;
    TopLoc_Location surfaceLoc;
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face, surfaceLoc);
    const gp_Trsf surfaceTrsf = surfaceLoc.Transformation();
    const bool uv = tri->HasUVNodes() && !surface.IsNull();

    // One surface normal per node (nodes are shared by several facets); none where
    // the surface has no normal (a cone's apex), which then takes the facet's own.
    std::vector<std::optional<gp_XYZ>> nodeNormals(size_t(tri->NbNodes()) + 1);
    Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(surface);
    if (!plane.IsNull()) {
        const gp_XYZ n = plane->Axis().Direction().Transformed(surfaceTrsf).XYZ();
        std::fill(nodeNormals.begin(), nodeNormals.end(), reversed ? n.Reversed() : n);
    } else if (uv) {
        for (int i = 1; i <= tri->NbNodes(); ++i) {
            const gp_Pnt2d p = tri->UVNode(i);
            GeomLProp_SLProps props(surface, p.X(), p.Y(), 1, 1e-9);
            if (!props.IsNormalDefined()) continue;
            const gp_XYZ d = props.Normal().Transformed(surfaceTrsf).XYZ();
            nodeNormals[size_t(i)] = reversed ? d.Reversed() : d;
        }
    }

    std::vector<Facet> facets;
    facets.reserve(size_t(tri->NbTriangles()));
    for (int t = 1; t <= tri->NbTriangles(); ++t) {
        int n[3];
        tri->Triangle(t).Get(n[0], n[1], n[2]);
        if (reversed) std::swap(n[1], n[2]);
        Facet facet;
        for (int k = 0; k < 3; ++k) facet.position[k] = tri->Node(n[k]).Transformed(trsf).XYZ();
        gp_XYZ flat = (facet.position[1] - facet.position[0]).Crossed(facet.position[2] - facet.position[0]);
        if (flat.Modulus() > 0) flat.Normalize();
        for (int k = 0; k < 3; ++k) facet.normal[k] = nodeNormals[size_t(n[k])].value_or(flat);
        facets.push_back(facet);
    }
    return facets;
}

}  // namespace mk
