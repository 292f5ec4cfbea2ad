// OCCT's own faceted build of a triangle list, the reference of the mesh-to-body rows:
// one planar face per facet on shared edges and vertices, closed into a solid, without
// sewing. Built into morvel_bench and into the OCCT-alone program alike.
#pragma once

#include <TopoDS_Shape.hxx>

#include <array>
#include <string>
#include <vector>

namespace bench {

// Three corners in metres, as floats the way mesh elements hold them.
using FloatTriangle = std::array<std::array<float, 3>, 3>;

// In millimetres as the kernel holds shapes; corners that are the same point share a
// vertex and two facets on one side share its edge; facets without area are left out.
TopoDS_Shape occtFacetedSolid(std::vector<FloatTriangle> const& triangles);

// The triangles of an STL file drawn in millimetres, read by OCCT's reader; empty when
// the file cannot be read.
std::vector<FloatTriangle> occtStlTriangles(std::string const& path);

}  // namespace bench
