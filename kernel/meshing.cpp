// Display meshing with OCCT's incremental mesher (Delabella, in parallel), the
// default mesher for faces Delabella leaves empty or cannot take, and facets
// with surface normals turned to the face's outside.
#include "kernel/meshing.h"

#include "kernel/planarremesh.h"
#include "kernel/units.h"

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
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
#include <TopoDS_Iterator.hxx>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

// A meshed neighbour as the mesher needs it: only the loops that share an edge with a
// face to mesh, on the same triangulation. The mesher checks every loop of every face it
// is given, and a plate face with hundreds of holes beside one changed face cost more
// than the meshing itself.
struct Neighbour {
    TopoDS_Face face;   // as in the body
    TopoDS_Face given;  // what the mesher gets
};

Neighbour reducedNeighbour(const TopoDS_Face& face, const TopTools_IndexedMapOfShape& staleEdges) {
    std::vector<TopoDS_Shape> loops;  // as stored in the face, for the copy
    bool dropped = false;
    TopoDS_Iterator stored(face, Standard_False, Standard_False);
    for (TopoDS_Iterator placed(face); placed.More(); placed.Next(), stored.Next()) {
        bool shared = false;
        for (TopExp_Explorer ex(placed.Value(), TopAbs_EDGE); ex.More() && !shared; ex.Next())
            shared = staleEdges.Contains(ex.Current());
        if (shared) loops.push_back(stored.Value());
        else dropped = true;
    }
    TopLoc_Location loc;
    const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(face, loc);
    if (!dropped || triangulation.IsNull()) return {face, face};
    TopoDS_Face reduced = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    for (const TopoDS_Shape& loop : loops) builder.Add(reduced, loop);
    builder.UpdateFace(reduced, triangulation);
    return {face, reduced};
}

// The faces to mesh and, beside them, the meshed faces they share an edge with: the
// mesher takes the shared edges' points from those, so the seams stay closed. A null
// part when every face is meshed fine enough.
struct MeshJob {
    TopoDS_Shape part;
    std::vector<Neighbour> neighbours;
};

MeshJob facesToMesh(const TopoDS_Shape& shape, double deflection) {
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
    if (staleCount == faces.Extent()) return {shape, {}};
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    TopTools_IndexedMapOfShape staleEdges;
    std::vector<bool> taken(stale);
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!stale[size_t(i)]) continue;
        for (TopExp_Explorer ex(faces(i), TopAbs_EDGE); ex.More(); ex.Next()) {
            staleEdges.Add(ex.Current());
            const TopTools_ListOfShape* around = facesOfEdge.Seek(ex.Current());
            if (!around) continue;
            for (const TopoDS_Shape& f : *around) taken[size_t(faces.FindIndex(f))] = true;
        }
    }
    MeshJob job;
    TopoDS_Compound part;
    BRep_Builder builder;
    builder.MakeCompound(part);
    for (int i = 1; i <= faces.Extent(); ++i) {
        if (!taken[size_t(i)]) continue;
        if (stale[size_t(i)]) {
            builder.Add(part, faces(i));
            continue;
        }
        job.neighbours.push_back(reducedNeighbour(TopoDS::Face(faces(i)), staleEdges));
        builder.Add(part, job.neighbours.back().given);
    }
    job.part = part;
    return job;
}

// A face the mesher's fixed precision (1e-7 mm) shrinks to a point or a line reaches
// Delabella as NaN points, on which it writes past its arrays: such faces (a body
// scaled down to a few times that precision) go to Watson only, which leaves them
// empty or meshes them whole. A thousand times that precision, in millimetres.
constexpr double kSmallestForDelabella = 1e-4;

bool tooSmallForDelabella(const TopoDS_Face& face) {
    Bnd_Box box;
    BRepBndLib::Add(face, box, Standard_False);
    if (box.IsVoid()) return true;
    // The box is widened by the face's tolerance; what counts is the geometry.
    const gp_XYZ extent = box.CornerMax().XYZ() - box.CornerMin().XYZ() - gp_XYZ(1, 1, 1) * (2 * box.GetGap());
    return extent.Modulus() < kSmallestForDelabella;
}

// The part less its faces too small for Delabella; the part itself when there are none.
TopoDS_Shape delabellaShare(const TopoDS_Shape& part) {
    std::vector<TopoDS_Shape> kept;
    bool dropped = false;
    for (TopExp_Explorer ex(part, TopAbs_FACE); ex.More(); ex.Next()) {
        if (tooSmallForDelabella(TopoDS::Face(ex.Current()))) dropped = true;
        else kept.push_back(ex.Current());
    }
    if (!dropped) return part;
    TopoDS_Compound share;
    BRep_Builder builder;
    builder.MakeCompound(share);
    for (const TopoDS_Shape& face : kept) builder.Add(share, face);
    return share;
}

void meshPart(const TopoDS_Shape& part, const Tolerances& tol) {
    const TopoDS_Shape share = delabellaShare(part);
    if (TopExp_Explorer(share, TopAbs_FACE).More())
        BRepMesh_IncrementalMesh(share, parameters(tol, IMeshTools_MeshAlgoType_Delabella));
    for (TopExp_Explorer ex(part, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location loc;
        if (BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc).IsNull()) {
            BRepMesh_IncrementalMesh(part, parameters(tol, IMeshTools_MeshAlgoType_Watson));
            return;
        }
    }
}

}  // namespace

void meshInPlace(const TopoDS_Shape& shape, const Tolerances& tol, const std::vector<FormerFace>& formers) {
    for (const FormerFace& f : formers)
        if (!meshedFineEnough(f.face, tol.deflection)) remeshFromFormer(f.face, f.former, tol);
    // The mesher builds a model of all it is given, meshed or not: give it only the
    // faces that need meshing and their neighbours.
    const MeshJob job = facesToMesh(shape, tol.deflection);
    if (job.part.IsNull()) return;
    meshPart(job.part, tol);
    // A reduced neighbour the mesher found wanting got a mesh of those loops only: the
    // whole face is meshed again, its seams taken from the faces just meshed.
    bool again = false;
    BRep_Builder builder;
    for (const Neighbour& n : job.neighbours) {
        if (n.given.TShape() == n.face.TShape()) continue;
        TopLoc_Location a, b;
        if (BRep_Tool::Triangulation(n.given, a) == BRep_Tool::Triangulation(n.face, b)) continue;
        builder.UpdateFace(n.face, Handle(Poly_Triangulation)());
        again = true;
    }
    if (!again) return;
    const MeshJob retry = facesToMesh(shape, tol.deflection);
    if (!retry.part.IsNull()) meshPart(retry.part, tol);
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
