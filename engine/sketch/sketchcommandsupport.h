// What the sketch editing commands share: the redraw, save and pushes that end
// each do or undo closure, and showing curves hidden during an edit again.
#pragma once

#include <memory>

namespace zp {

class Database;
class InputManager;
class SketchElement;

// The document lock is held: shows hidden curves again, rebuilds the sketch's
// drawable, stores the sketch, pushes the buffers and refills the temporary
// drawable with the tool's key points and selection dimensions.
void finishSketchCommand(Database& document, std::shared_ptr<SketchElement> const& sketch,
                         std::weak_ptr<InputManager> const& tool);
// Takes the document lock: the sketch's hidden curves shown again, redrawn and pushed.
void showHiddenSketchCurves(std::shared_ptr<SketchElement> const& sketch);

}  // namespace zp
