// Clean-up after modelling: faces lying on one surface and edges on one curve merged,
// so an extruded or united body carries no seams the user did not draw.
#pragma once

namespace zp::parasolid {

// False (not logged) for a tag that is no entity; a refused clean-up is logged.
bool deleteRedundantTopology(int entity);

}  // namespace zp::parasolid
