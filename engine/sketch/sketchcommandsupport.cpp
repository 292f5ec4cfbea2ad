// The common end of the sketch editing commands and the un-hiding of curves.
#include "engine/sketch/sketchcommandsupport.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"

namespace zp {

void finishSketchCommand(Database& document, std::shared_ptr<SketchElement> const& sketch,
                         std::weak_ptr<InputManager> const& tool) {
    // Hidden curves are shown before the buffers are generated, or they would be missing from the
    // drawing.
    sketch->showHiddenGeometries();
    sketch->generateVertexBuffers(false);
    document.update(sketch);
    document.rebuildGPUVertexBuffer();
    // If the tool is gone or of another class, the cast gives null; the sketch has been stored by
    // then.
    refreshSketchToolPreview(document, std::dynamic_pointer_cast<SketchInputManager>(tool.lock()));
}

void showHiddenSketchCurves(std::shared_ptr<SketchElement> const& sketch) {
    auto database = Engine::shared().database;
    if (!sketch || !database) return;
    // Takes the lock itself, so it is meant for callers outside a command closure. Unlike
    // finishSketchCommand, it does not call update on the document.
    database->perform([&](std::shared_ptr<Database> const& document) {
        sketch->showHiddenGeometries();
        sketch->generateVertexBuffers(false);
        document->rebuildGPUVertexBuffer();
    });
}

}  // namespace zp
