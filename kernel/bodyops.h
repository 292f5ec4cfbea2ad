// What every body operation shares: reading live bodies, checking a result before it
// is published, and publishing the records that identity transfer built.
#pragma once

#include "kernel/tagtransfer.h"

#include <TopTools_ListOfShape.hxx>

#include <optional>
#include <vector>

namespace mk {

// The record of a live body; fails with the argument's name and number otherwise.
RecordPtr liveBody(int tag, const char* argument, int number);
// Distinct live bodies, none equal to `exclude`.
std::vector<RecordPtr> liveBodies(int n, const int* tags, const char* argument, int number, int exclude);
// True when OCCT's checker finds no fault.
bool isValidShape(const TopoDS_Shape& shape);
// One solid, valid to OCCT's checker, of positive size.
bool oneValidSolid(const TopoDS_Shape& shape);
// The argument cut by the tool, or fused with it: non-destructive (the argument is shared
// with the bodies of earlier marks) and serial; empty when OCCT fails.
struct ShapeBoolean {
    TopoDS_Shape shape;
    Handle(BRepTools_History) history;
};
std::optional<ShapeBoolean> cutOrFuse(bool fuse, const TopoDS_Shape& argument, const TopoDS_Shape& tool);
// The first shell of a sewn shape as a solid facing outwards; empty when that shell is
// missing or open.
std::optional<TopoDS_Shape> solidOfClosedShell(const TopoDS_Shape& sewn);
// A shell or a compound of shells made into one solid (a solid is returned as it is);
// null when no solid can be made.
TopoDS_Shape solidOfShells(const TopoDS_Shape& shape);
// True when OCCT's checker finds no fault in the faces of the result that are not
// faces of the inputs: unchanged faces were checked when they were made. Of a
// modified face with many loops only its outer loop and its new loops are checked,
// so a new hole in a plate with hundreds of holes costs no quadratic loop sort.
bool changedFacesValid(const TopoDS_Shape& result, const std::vector<RecordPtr>& inputs,
                       const BRepTools_History& history);
// Replaces the inputs by the transferred bodies in one published change; returns the body tags.
std::vector<int> publishTransferred(const Transferred& transferred);

}  // namespace mk
