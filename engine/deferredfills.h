// The region fills an open put off: completed a batch per turn of the main queue,
// each batch pushed, for as long as the document is still the engine's.
#pragma once

#include <memory>
#include <vector>

namespace zp {

class AtomicDatabase;
class SketchElement;

void completeFillsOnLaterTurns(std::weak_ptr<AtomicDatabase> handle, std::vector<std::weak_ptr<SketchElement>> sketches);

}  // namespace zp
