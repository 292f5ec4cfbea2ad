// Edges on plane faces carry their curve in the plane's parameters. OCCT computes a
// missing one again at every ask, and a boolean that must leave its arguments as they
// are asks thousands of times on a face with hundreds of holes.
#pragma once

#include "kernel/records.h"

namespace mk {

// Stores the missing plane curves of the body's edges, once per topology.
void storePlaneCurves(const BodyTopology& topo);
// The same for a shape not yet published, so that checking and measuring it read the
// curves instead of projecting them again and again.
void storePlaneCurves(const TopoDS_Shape& shape);

}  // namespace mk
