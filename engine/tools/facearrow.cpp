/*
 * Keeps a tool's targets, the preview of their bodies and its one arrow in step with the face
 * selection. A run regroups the faces by body, previews those bodies unchanged through the commit
 * frame, asks the caller's callback for an anchor on the first face, then moves the arrow or makes
 * it. The tool owns both the arrow and the targets and passes them by reference, so its later
 * previews and commit read what is written here.
 */
#include "engine/tools/facearrow.h"

#include "engine/engine.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/tools/commitframe.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"

namespace zp {

bool followFaceSelection(InputManagerWithSelection& tool, std::shared_ptr<ArrowManipulator3D>& arrow,
                         std::vector<BodyFaces>& targets, FaceArrowField const& field, FaceArrowAnchor const& anchorOf) {
    auto& engine = Engine::shared();
    const auto faces = engine.selection->faces(false);
    targets.clear();
    if (faces.empty()) {
        if (arrow) {
            tool.clearManipulators();
            tool.updateTemporaryDrawables();
            engine.bridge->showInputPanel(InputPanel{});
            arrow.reset();
        }
        return true;
    }
    tool.setAlwaysExtend(true);
    targets = groupFacesByBody(faces);
    if (targets.empty() || !tool.commitFrame) return true;
    // The operation captures this copy, so a later change to targets cannot reach it.
    auto shown = targets;
    tool.commitFrame->preview([shown](std::shared_ptr<Database> const&) { return bodiesOf(shown); }, std::nullopt,
                              false);
    std::optional<std::pair<double3, double3>> anchor;
    {
        // The hold covers just the anchor query and ends before the manipulator and panel calls.
        KernelHold hold;
        anchor = anchorOf(targets.front(), faces.front().topologyId);
    }
    if (!anchor) return false;
    // An existing arrow is moved, not remade, so the open panel and its focus are left alone.
    if (arrow) {
        arrow->setOriginAndDirection(anchor->first, anchor->second);
        tool.updateTemporaryDrawables();
        return true;
    }
    arrow = std::make_shared<ArrowManipulator3D>(field.id, anchor->first, anchor->second,
                                                 ArrowManipulator3D::Type::Plain,
                                                 std::weak_ptr<Manipulator3DDelegate>(tool.shared_from_this()));
    tool.addManipulator(arrow);
    engine.bridge->showInputPanel(
        InputPanel{{InputPanelField{field.label, FormatterType::Length, field.id}}, makeUniqueId()});
    engine.bridge->setFocusToUniqueInput(field.id);
    tool.updateTemporaryDrawables();
    return true;
}

}  // namespace zp
