// Areas of faces and volumes of solids in closed form from their boundaries, for faces
// on planes and cylinders bounded by lines and circles in their parameter space: the
// common case of cut and split prismatic parts, where numeric integration costs much.
#pragma once

#include <TopoDS_Shape.hxx>

#include <optional>

namespace mk {

// The face's area; none when the face is not of that kind.
std::optional<double> boundaryArea(const TopoDS_Shape& face);

// The volume the faces of the shape enclose, each face's orientation taken as outward;
// none when a face is not of that kind.
std::optional<double> boundaryVolume(const TopoDS_Shape& shape);

}  // namespace mk
