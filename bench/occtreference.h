// Reference work on OCCT called directly, in millimetres as the layer holds shapes:
// the holed plates the benchmarks cut, the mesher at the layer's tolerances and the
// triangle copy a buffer push makes.
#pragma once

#include <IMeshTools_Parameters.hxx>
#include <TopoDS_Shape.hxx>

#include <array>
#include <cstddef>
#include <vector>

namespace bench {

// A plate from its corner and size (metres) with round holes through it, given as
// (x, y, radius) triples in metres measured from the corner.
TopoDS_Shape occtHoledPlate(std::array<double, 3> const& corner, std::array<double, 3> const& size,
                            std::vector<double> const& holes);

// Delabella in parallel, as the layer meshes; chordal tolerance in metres.
IMeshTools_Parameters layerMeshParameters(double chordMetres, double angle);

// The shape's triangles as corner coordinates, three floats per corner.
std::size_t copyTriangles(TopoDS_Shape const& shape, std::vector<float>& out);

std::size_t meshAndCopy(TopoDS_Shape const& shape, IMeshTools_Parameters const& parameters, std::vector<float>& out);

}  // namespace bench
