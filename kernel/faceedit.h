// Shared steps of the face edits: the faces named by the caller, all of one body, and
// faces removed from a solid with the body healed over the gap.
#pragma once

#include "kernel/records.h"

#include <BRepTools_History.hxx>
#include <TopoDS_Face.hxx>

#include <map>
#include <optional>
#include <vector>

namespace mk {

struct FacesOfBody {
    RecordPtr body;
    std::vector<int> tags;  // without repeats, in the caller's order
    std::vector<TopoDS_Face> faces;
};

// Live faces of one body; fails with the argument's name and number otherwise.
FacesOfBody readFaces(int n, const int* faces, const char* argument, int number);

struct DeletedFaces {
    TopoDS_Shape shape;
    BRepTools_History history;
};

// Empty when the faces cannot be removed (the gap cannot be healed) or the result is
// not one valid solid.
std::optional<DeletedFaces> removeFaces(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces);
// The same without the checker's pass, for a caller that builds on the result and
// checks the whole of what it builds.
std::optional<DeletedFaces> removeFacesUnchecked(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& faces);

// The history of every face, edge and vertex of the body, with the given faces
// carried to the given images instead of what `history` says of them.
BRepTools_History historyOfBody(const Record& body, const BRepTools_History& history,
                                const std::vector<std::pair<TopoDS_Shape, TopoDS_Shape>>& carried);

// Each face of the body carried to the result face on a surface of its kind nearest
// it (parallel planes, coaxial cylinders), when the result was built without history.
BRepTools_History facesMatchedBySurface(const Record& body, const TopoDS_Shape& result);

}  // namespace mk
