// The boolean tool: one target body and one or more tool bodies picked straight
// from the view, previewed in the colours of the unite, subtract or intersect
// sub-mode, and combined by one undoable command.
#pragma once

#include "engine/base/simd.h"
#include "engine/inputmode.h"
#include "engine/parasolid/parasolidboolean.h"
#include "engine/tools/inputmanagerwithselection.h"

#include <cstdint>
#include <memory>
#include <set>

namespace zp {

class DrawableGeometry;

class BodyBooleanInputManager : public InputManagerWithSelection {
public:
    static constexpr int64_t kKeepCopyOptionId = 38;

    BodyBooleanInputManager();
    static std::shared_ptr<InputManager> create();

    // Picks go straight to the roles; a click on nothing commits.
    void pointerClick(TouchEvent const& event) override;
    InputSubmode setSubMode(InputSubmode requested) override;
    void activate() override;
    void cancel() override;
    // With both roles filled: the boolean as one command, then back to the default
    // tool. With a role empty: the preview goes and the tool stays.
    bool commit() override;
    void showPreview() override {}
    // Bodies selected before the tool started take their roles in selection order.
    void selectionDidUpdate() override;
    void showInputPanel() override;

    // The first body picked becomes the target, later ones tools; picking a chosen
    // body again drops it, except that in subtract the target turns into a tool.
    // Inert in the automatic and new-body modes.
    void toggleBody(int32_t bodyTag);
    // Draws target and tools in their mode colours and, with both present, the
    // result of the boolean; the kernel goes back to the start mark.
    void updatePreview();

    std::set<int32_t> targetTags;  // never more than one
    std::set<int32_t> toolTags;
    std::shared_ptr<DrawableGeometry> targetPreview;
    std::shared_ptr<DrawableGeometry> toolPreview;
    std::shared_ptr<DrawableGeometry> resultPreview;
    BooleanMode booleanMode = BooleanMode::unite;

    // Translucent colours of target, tools and result in a mode.
    struct PreviewColors {
        float4 target, tools, result;
    };
    static PreviewColors previewColors(BooleanMode mode, float3 selected);
};

}  // namespace zp
