// What the offset-plane, rotate-plane and plane-at-angle tools share: the preview
// of the plane they are making, and the command that adds it to the document.
#pragma once

#include <memory>

namespace zp {

class InputManager;
class PlaneElement;

// Replaces the preview by the tool's manipulators and the plane's square (when
// there is a plane), then pushes the temporary buffers. Takes the document lock.
void drawConstructionPlanePreview(InputManager const& tool, std::shared_ptr<PlaneElement> const& plane);

// Clears the selection and the preview; a plane, when there is one, is drawn and
// added as one undoable command whose undo removes that same element again.
void addConstructionPlane(std::shared_ptr<PlaneElement> const& plane);

}  // namespace zp
