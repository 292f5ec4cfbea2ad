// Meshing faces for display and export, and reading a face's facets with
// outward normals in the body's coordinates (millimetres).
#pragma once

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_XYZ.hxx>

#include <vector>

namespace mk {

struct Tolerances {
    double deflection;  // millimetres
    double angle;       // radians
};

// Metres and radians in; zero, negative or non-finite values take the display defaults.
Tolerances displayTolerances(double chordMetres, double angle);

// A face an operation changed and the face it replaced, whose triangles may seed its mesh.
struct FormerFace {
    TopoDS_Face face, former;
};

// Meshes the faces that carry no triangulation fine enough; the others keep theirs.
// Changed planar faces with a former face start from its triangles.
void meshInPlace(const TopoDS_Shape& shape, const Tolerances& tol, const std::vector<FormerFace>& formers = {});

struct Facet {
    gp_XYZ position[3];
    gp_XYZ normal[3];  // unit, pointing out of the face as it is used in its body
};

// The facets of a meshed face, anticlockwise about the outward normal; none when unmeshed.
std::vector<Facet> facetsOf(const TopoDS_Face& face);

}  // namespace mk
