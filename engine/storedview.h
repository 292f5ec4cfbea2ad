// Whether a project's stored view can place a camera. A view written by a program
// that never had one (identity matrices), or damaged (non-finite, singular), would
// open the project to an empty view; such a project opens in the default view instead.
#pragma once

#include "engine/databaseproperties.h"

namespace zp {

bool canPlaceCamera(DatabasePropertyCurrentView const& view);

}  // namespace zp
