// What the engine hands the 3D view for one element or preview.
// Only the holder exists so far; its record arrays arrive with the renderer push.
#pragma once

namespace zp {

struct DrawableGeometry {};

}  // namespace zp
