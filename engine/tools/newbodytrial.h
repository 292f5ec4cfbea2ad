// What the sweep and loft tools share: an operation that makes new solids in the
// kernel and draws its guides, tried on every fitting selection and rolled back at
// once, and at commit run again and recorded as one step that hides a sketch.
#pragma once

#include "engine/tools/commitframe.h"
#include "engine/zephanid.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zp {

struct AtomicDrawableGeometry;

// Draws its guides into the drawable and leaves its solids in the kernel; takes the
// document lock itself, so callers must not hold it. An error text when refused.
using NewBodyOperation = std::function<std::optional<std::string>(std::shared_ptr<AtomicDrawableGeometry> const&)>;

// The guides as the temporary buffers.
void showGuides(CommitFrame& frame, std::shared_ptr<AtomicDrawableGeometry> const& guides);

// Empties the guides, runs the operation, shows what it drew and goes back to the
// start mark; a refusal is shown as the error line and returned.
std::optional<std::string> tryNewBodies(CommitFrame& frame, std::shared_ptr<AtomicDrawableGeometry> const& guides,
                                        NewBodyOperation const& operation);

// Runs the operation once more and records it with the sketch hidden (shown again by
// its undo); the temporary buffers are emptied. A refusal records nothing, restores the
// display and is shown and returned; a run that made no body records nothing.
std::optional<std::string> commitNewBodies(CommitFrame& frame, std::shared_ptr<AtomicDrawableGeometry> const& guides,
                                           NewBodyOperation const& operation, ZephanId sketchId);

}  // namespace zp
