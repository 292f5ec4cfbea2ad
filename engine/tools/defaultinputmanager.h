// The tool of mode 0 and of every unknown mode: nothing pending, undo on the
// document history.
#pragma once

#include "engine/tools/inputmanager.h"

namespace zp {

class DefaultInputManager : public InputManager {
public:
    DefaultInputManager() { finished = true; }
};

}  // namespace zp
