// A cheap look for anything redundant-topology removal could merge: neighbouring faces
// that may lie on one surface, or edges meeting at a vertex that may lie on one curve.
// Errs towards yes, so a no means the full merge would leave the body as it is.
#pragma once

#include <TopoDS_Shape.hxx>

namespace mk {

bool mayHaveRedundantTopology(const TopoDS_Shape& shape);

}  // namespace mk
