/*
 * Makes holed plates by extruding a flat face, and turns shapes into plain triangle coordinates.
 * Lengths come in as metres and are scaled once on entry; the copied coordinates stay in
 * millimetres. Meshing leaves its triangles on the shape's faces, and the copy reads them from
 * there, so a shape has to be meshed before it is copied.
 */
#include "bench/occtreference.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

namespace bench {

namespace {
constexpr double kMm = 1000;
}

TopoDS_Shape occtHoledPlate(std::array<double, 3> const& corner, std::array<double, 3> const& size,
                            std::vector<double> const& holes) {
    const double x0 = corner[0] * kMm, y0 = corner[1] * kMm, z0 = corner[2] * kMm;
    const double x1 = x0 + size[0] * kMm, y1 = y0 + size[1] * kMm;
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y0, z0), gp_Pnt(x1, y1, z0), gp_Pnt(x0, y1, z0),
                                       true);
    BRepBuilderAPI_MakeFace face(outline.Wire(), true);
    // Writing the test as i + 2 < size leaves out an incomplete last triple and copes with an
    // empty list: 7 values give two holes.
    for (std::size_t i = 0; i + 2 < holes.size(); i += 3) {
        const gp_Pnt centre(x0 + holes[i] * kMm, y0 + holes[i + 1] * kMm, z0);
        // The axis points down, so the circle runs clockwise seen from above, against the outline.
        // A wire added to a face bounds a hole only when it runs that way.
        gp_Circ circle(gp_Ax2(centre, gp_Dir(0, 0, -1)), holes[i + 2] * kMm);
        face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
    }
    return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, size[2] * kMm)).Shape();
}

IMeshTools_Parameters layerMeshParameters(double chordMetres, double angle) {
    IMeshTools_Parameters p;
    // A chord of 0.0001 m becomes a deflection of 0.1 mm; the angle is in radians and passes
    // unscaled.
    p.Deflection = chordMetres * kMm;
    p.Angle = angle;
    p.InParallel = true;
    p.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    return p;
}

std::size_t copyTriangles(TopoDS_Shape const& shape, std::vector<float>& out) {
    out.clear();
    for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
        TopLoc_Location location;
        auto triangulation = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), location);
        // A face that was not meshed adds nothing, so the count can cover part of the shape.
        if (triangulation.IsNull()) continue;
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int a = 0, b = 0, c = 0;
            triangulation->Triangle(t).Get(a, b, c);
            for (int node : {a, b, c}) {
                const gp_Pnt p = triangulation->Node(node);
                out.insert(out.end(), {float(p.X()), float(p.Y()), float(p.Z())});
            }
        }
    }
    // Nine floats make a triangle: a box meshed into 12 triangles gives 108 floats.
    return out.size() / 9;
}

std::size_t meshAndCopy(TopoDS_Shape const& shape, IMeshTools_Parameters const& parameters, std::vector<float>& out) {
    // The constructor itself does the meshing, so the temporary object can go at once.
    BRepMesh_IncrementalMesh(shape, parameters);
    return copyTriangles(shape, out);
}

}  // namespace bench
