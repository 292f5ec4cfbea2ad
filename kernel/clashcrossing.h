// A clash settled from the faces near a tool: one face of the tool crossing a face of
// the target proves that the two overlap in part, so the holes and faces it crosses
// besides need no boolean; a face the two share then tells the kind of overlap. A
// face they share with both solids on its inner side proves an overlap on the
// boundary on its own, crossing or not.
#pragma once

#include "kernel/localpart.h"

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace mk {

// True when the faces lie on one plane or one cylinder, false when their surfaces
// differ; empty for other kinds of surface, which only a boolean can tell apart.
std::optional<bool> onOneSurface(const TopoDS_Face& a, const TopoDS_Face& b);

// Clashes of tools with one target settled where a face of the tool crosses a face of
// the target inside both. The target's faces are made ready for point questions once,
// for all the tools of a clash test.
class CrossingClash {
public:
    explicit CrossingClash(const std::vector<BoxedFace>& targetFaces);
    ~CrossingClash();
    CrossingClash(const CrossingClash&) = delete;
    CrossingClash& operator=(const CrossingClash&) = delete;

    // Overlap on the boundary when a face of the tool lies on a face of the target over
    // some area with both solids on its same side, and some face of the target lies
    // outside the tool's box (so the target is not within the tool). Otherwise, when
    // the tool crosses the target: overlap, or overlap on the boundary when a face the
    // two share settles it. Empty when neither was found or a face the two may share
    // could not be settled: the caller then works it out in full.
    // Abut, when the boxes of tool and target meet only on a plane across an axis (so
    // no volume is shared) and a face of the tool lies on a face of the target over
    // some area. `toolBox` holds the tool with room for the boundary tolerance,
    // `tightBox` is the tool's own.
    std::optional<int> typeOf(const TopoDS_Shape& tool, const Bnd_Box& toolBox, const Bnd_Box& tightBox);

private:
    struct Probes;
    const std::vector<BoxedFace>& targetFaces_;
    Bnd_Box targetBox_;  // the faces' boxes, not enlarged
    std::unique_ptr<Probes> probes_;
};

}  // namespace mk
