// The project tool: edges and faces of bodies projected onto a construction plane
// into a new sketch, or, when started from the sketch tool, into that sketch.
// The projected curves are previewed as thin lines on the plane.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"
#include "engine/workplane.h"

#include <memory>
#include <vector>

namespace zp {

class Geometry2D;
class SketchElement;

class ProjectInputManager : public InputManagerWithSelection {
public:
    // The id of preview drawings that belong to no element.
    static constexpr ZephanId kPreviewId{uint8_t(255), 65535, 65535};

    // With a sketch the tool adds to it; without, it makes a new sketch on the chosen plane.
    explicit ProjectInputManager(std::shared_ptr<SketchElement> sketch);
    ~ProjectInputManager() override;
    static std::shared_ptr<InputManager> create(std::shared_ptr<SketchElement> sketch);

    void cancel() override;
    bool commit() override;
    void showPreview() override;
    void selectionDidUpdate() override;
    void showInputPanel() override;

    // Records one command that adds the curves to the tool's sketch, or that adds a
    // new sketch on the plane holding them.
    void createSketchWithGeometries(std::vector<std::shared_ptr<Geometry2D>> const& projected,
                                    std::shared_ptr<Workplane> const& plane);

    // The projected curves in the 2D frame of destination, in the kernel's order.
    std::vector<std::shared_ptr<Geometry2D>> curves;
    std::shared_ptr<Workplane> destination;
    const std::shared_ptr<SketchElement> sketch;

private:
    void project(std::vector<ZephanId> const& faces, std::vector<ZephanId> const& edges, Workplane const& plane);
};

}  // namespace zp
