// Identity through operations: carries the tags and attributes of bodies, faces,
// edges, vertices and loops from an operation's input bodies to its result, through
// OCCT's history. Every body operation builds its result records here.
#pragma once

#include "kernel/records.h"

#include <BRepTools_History.hxx>

#include <vector>

namespace mk {

struct Transferred {
    // One record per lump of the result, in result order; the target's tag is on one of
    // them unless the target vanished.
    std::vector<std::shared_ptr<Record>> bodies;
    // Input body tags held by no result body.
    std::vector<int> consumed;
};

class TagTransfer {
public:
    // The first input is the target: its body tag survives on the largest lump. The
    // others are tools: their body tags die, their surviving faces keep their tags.
    explicit TagTransfer(std::vector<RecordPtr> inputs) : inputs_(std::move(inputs)) {}

    // The result shape with the history from the inputs' shapes to it.
    Transferred transfer(const TopoDS_Shape& result, const BRepTools_History& history) const;

private:
    std::vector<RecordPtr> inputs_;
};

// The lumps of a shape: its solids; without solids its shells and loose faces; otherwise
// the shape itself.
std::vector<TopoDS_Shape> lumpsOf(const TopoDS_Shape& shape);
// Volume of a solid, area of a sheet, length of a wire (millimetre units).
double sizeOf(const TopoDS_Shape& shape);
// The tag of a sub-shape of a body (face, edge, vertex or wire); 0 when not there.
int tagOfSubShape(const Record& body, const TopoDS_Shape& sub);

}  // namespace mk
