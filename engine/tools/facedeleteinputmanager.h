// The delete faces tool: the bodies of the selected faces move unchanged into the
// preview layer; the commit deletes the faces, heals each body and records one command.
#pragma once

#include "engine/tools/bodyfaces.h"
#include "engine/tools/inputmanagerwithselection.h"

#include <memory>
#include <vector>

namespace zp {

class FaceDeleteInputManager : public InputManagerWithSelection {
public:
    FaceDeleteInputManager();
    static std::shared_ptr<InputManager> create();

    void selectionDidUpdate() override;
    void showInputPanel() override;
    void showPreview() override;
    bool commit() override;
    void cancel() override;

    std::vector<BodyFaces> targets;
};

}  // namespace zp
