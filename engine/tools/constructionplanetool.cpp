// The preview push and the add/remove command of the construction-plane tools.
#include "engine/tools/constructionplanetool.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/sketch/planeelement.h"
#include "engine/tools/inputmanager.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

#include <mutex>

namespace zp {

// Shows a construction plane while a tool shapes it and adds the finished one to the document. The
// preview lives only in the temporary drawables, which are emptied and filled again on each call
// under their mutex. Adding empties them, then hands the undo manager a pair of closures that
// append and erase the same element.
void drawConstructionPlanePreview(InputManager const& tool, std::shared_ptr<PlaneElement> const& plane) {
    auto& engine = Engine::shared();
    if (!engine.database) return;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto const& geometry = document->temporaryDrawables->geometry;
            geometry->clear();
            tool.appendManipulatorGeometry(*geometry);
            if (plane) plane->fillDrawable(geometry);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

void addConstructionPlane(std::shared_ptr<PlaneElement> const& plane) {
    auto& engine = Engine::shared();
    engine.selection->clear();
    if (engine.database) {
        engine.database->perform([](std::shared_ptr<Database> const& document) {
            {
                std::lock_guard lock(document->temporaryDrawables->mutex);
                document->temporaryDrawables->geometry->clear();
            }
            document->rebuildGPUTemporaryVertexBuffer();
        });
    }
    // The selection and preview are cleared even without a plane, so a null one serves to end the
    // preview.
    if (!plane || !engine.undoManager) return;
    // The element's buffers are made once here; the closures only append or erase it and push the
    // document again.
    plane->generateVertexBuffers(false);
    // Both closures hold the one element, so redo brings back its id and name.
    engine.undoManager->addUndoOperation(
        [plane](std::shared_ptr<Database> const& document) {
            document->append(plane);
            document->rebuildGPUVertexBuffer();
        },
        [plane](std::shared_ptr<Database> const& document) {
            document->erase(plane);
            document->rebuildGPUVertexBuffer();
        });
}

}  // namespace zp
