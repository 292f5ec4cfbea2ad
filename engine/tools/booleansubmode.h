// The boolean a sub-mode button stands for, shared by the tools that combine
// bodies: 18 to 21 unite, subtract, intersect and keep apart; anything else is
// the automatic choice.
#pragma once

#include "engine/inputmode.h"
#include "engine/parasolid/parasolidboolean.h"

namespace zp {

inline BooleanMode booleanModeForSubMode(InputSubmode subMode) {
    if (subMode >= 18 && subMode <= 21) return static_cast<BooleanMode>(subMode - 16);
    return BooleanMode::automatic;
}

}  // namespace zp
