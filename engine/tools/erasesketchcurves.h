// Erasing sketch curves as one undoable edit of their sketch.
#pragma once

#include "engine/zephanid.h"

#include <memory>
#include <vector>

namespace zp {

class SketchElement;

// Erases the named curves, and the curves of named contours, from the sketch; ids
// of other sketches or naming nothing are skipped. Nothing is recorded when no
// curve goes. Takes the document lock.
void eraseSketchCurves(std::shared_ptr<SketchElement> const& sketch, std::vector<ZephanId> const& ids);

}  // namespace zp
