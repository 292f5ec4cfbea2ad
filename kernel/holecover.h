// The face that covers a closed loop of a body's open boundary: a plane when the loop
// is planar, otherwise a surface filled through it, meeting the faces beside the loop
// tangentially where it can.
#pragma once

#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

namespace mk {

// `facesOfEdge` maps the body's edges to their faces. Null when no face can be made.
TopoDS_Face coverOf(const TopoDS_Wire& wire, const TopTools_IndexedDataMapOfShapeListOfShape& facesOfEdge,
                    double tolerance);

}  // namespace mk
