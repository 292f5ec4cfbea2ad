// The appearance tool: picked bodies and meshes are recoloured live while the user
// tries colours in the picker, and the last one is stored as one undoable command.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/zephanid.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zp {

class AppearanceInputManager : public InputManagerWithSelection {
public:
    AppearanceInputManager();
    static std::shared_ptr<InputManager> create();

    void showInputPanel() override;
    void selectionDidUpdate() override;
    void setColor(float3 const& rgb) override;
    bool commit() override;
    void cancel() override;

    std::vector<ZephanId> targets;
    std::optional<float3> chosenColor;
    std::map<ZephanId, float3, ZephanIdOrder> previousColors;

private:
    void previewColor();
};

}  // namespace zp
