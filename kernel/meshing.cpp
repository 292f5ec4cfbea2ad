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
#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Compound.hxx>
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

bool meshedFineEnough(const TopoDS_Face& face, double deflection) {
    TopLoc_Location loc;
    Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, loc);
    return !tri.IsNull() && tri->Deflection() <= deflection * (1 + 1e-9);
}

// The faces to mesh and, beside them, the meshed faces they share an edge with: the
// mesher takes the shared edges' points from those, so the seams stay closed. Null
// when every face is meshed fine enough.
TopoDS_Shape facesToMesh(const TopoDS_Shape& shape, double deflection) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::vector<bool> stale(size_t(faces.Extent()) + 1, false);
    int staleCount = 0;
    for (int i = 1; i <= faces.Extent(); ++i)
        if (!meshedFineEnough(TopoDS::Face(faces(i)), deflection)) {
            stale[size_t(i)] = true;
            ++staleCount;
        }
    if (staleCount == 0) return {};
    if (staleCount == faces.Extent()) return shape;
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    std::vector<bool> taken(stale);
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!stale[size_t(i)]) continue;
        for (TopExp_Explorer ex(faces(i), TopAbs_EDGE); ex.More(); ex.Next()) {
            const TopTools_ListOfShape* around = facesOfEdge.Seek(ex.Current());
            if (!around) continue;
            for (const TopoDS_Shape& f : *around) taken[size_t(faces.FindIndex(f))] = true;
        }
    }
    TopoDS_Compound part;
    BRep_Builder builder;
    builder.MakeCompound(part);
    for (int i = 1; i <= faces.Extent(); ++i)
        if (taken[size_t(i)]) builder.Add(part, faces(i));
    return part;
}

}  // namespace

void meshInPlace(const TopoDS_Shape& shape, const Tolerances& tol) {
    // The mesher builds a model of all it is given, meshed or not: give it only the
    // faces that need meshing and their neighbours.
    const TopoDS_Shape part = facesToMesh(shape, tol.deflection);
    if (part.IsNull()) return;
    BRepMesh_IncrementalMesh(part, parameters(tol, IMeshTools_MeshAlgoType_Delabella));
    for (TopExp_Explorer ex(part, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location loc;
        if (BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc).IsNull()) {
            BRepMesh_IncrementalMesh(part, parameters(tol, IMeshTools_MeshAlgoType_Watson));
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
