// Whether a blend set plainly fits the body, told from the faces beside its edges
// without building it.
#pragma once

#include "kernel/blendrecord.h"

namespace mk {

// True when the set is a fillet, every edge of it a line between two planes, and the
// band it takes on each plane stays well clear of that face's other edges, the edges
// at its ends leaving it at a fair angle. False says nothing: the set may still fit.
bool fitsAtAGlance(const BodyTopology& topo, const BlendSet& set);

}  // namespace mk
