// The mesh to body tool: the selected meshes become kernel bodies as soon as the
// selection holds any, replaced in the document as one undoable command, after
// which the default tool takes over.
#pragma once

#include "engine/tools/inputmanagerwithselection.h"

#include <memory>
#include <vector>

namespace zp {

class ConvertMeshToBodyInputManager : public InputManagerWithSelection {
public:
    ConvertMeshToBodyInputManager();
    static std::shared_ptr<InputManager> create();

    void selectionDidUpdate() override;
    void showInputPanel() override;
    void showPreview() override;
    bool commit() override;
    void cancel() override;

    // The meshes taken for conversion; once filled the tool converts no more.
    std::vector<ZephanId> meshIds;

private:
    // Converts the live meshes among the ids and records the replacement; false
    // when no mesh gave a body.
    bool convert();
};

}  // namespace zp
