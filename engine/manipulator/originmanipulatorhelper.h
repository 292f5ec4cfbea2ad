// Where a gizmo's origin handle lands under the pointer: on a vertex, an edge or a
// face of the bodies a tool names (each shown where the tool shows it), with that
// topology highlighted, or else on the visible work plane. The gizmo's axes are
// kept whenever the new frame only permutes or flips them.
#pragma once

#include "engine/base/simd.h"
#include "engine/touchevent.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <memory>
#include <optional>
#include <vector>

namespace zp {

class ParasolidBodyElement;

class OriginManipulatorHelper {
public:
    struct BodiesOriginManipulatorHelper {
        std::shared_ptr<ParasolidBodyElement> body;
        // Where the body is shown: the identity at rest, a tool's transform while it moves it.
        double4x4 transform = double4x4::identity();
        // Its elementId goes into the highlighted ids.
        ZephanId zephanId;
    };

    explicit OriginManipulatorHelper(std::vector<BodiesOriginManipulatorHelper> records);

    // Always a frame: the current one when nothing better exists.
    Workplane workplaneAtPointer(Workplane const& current, TouchEvent const& event) const;
    std::optional<Workplane> snapToTopology(Workplane const& current, TouchEvent const& event) const;
    std::optional<Workplane> computeWorkplaneFromVertex(BodiesOriginManipulatorHelper const& record,
                                                        Workplane const& current, int vertex,
                                                        double3 pickedPoint) const;
    std::optional<Workplane> computeWorkplaneFromEdge(BodiesOriginManipulatorHelper const& record,
                                                      Workplane const& current, int edge, double3 pickedPoint) const;
    std::optional<Workplane> computeWorkplaneFromFace(BodiesOriginManipulatorHelper const& record, int face,
                                                      double3 pickedPoint) const;
    // The current axes at the candidate's origin when at least two pairs of axes are
    // parallel (either way round); else the candidate.
    static Workplane alignToCurrentAxes(Workplane const& current, Workplane const& candidate);

    std::vector<BodiesOriginManipulatorHelper> bodies;
};

}  // namespace zp
