// Builds the 3D view for a window: the renderer over the controller's store and
// view parameters, with the axis gizmo, the arcball controller wired to the camera
// receiver, view input routed to the controller, and screenshot requests.
#pragma once

#include "app/view3d/renderview.h"

class ZephanControl;
class UserSettings;

namespace view3d {

// The parts live as children of the returned view.
RenderView* createView3D(QWidget* parent, ZephanControl& control, UserSettings const& settings,
                         QString const& glyphAtlasPath);

}  // namespace view3d
