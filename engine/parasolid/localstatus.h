// Names of the kernel's local-operation statuses, for the diagnostics printed when a
// local operation (taper, face edit) fails.
#pragma once

#include <string>

namespace zp::parasolid {

// "PK_local_status_not found" for a value the kernel does not produce.
std::string localStatusName(int status);

}  // namespace zp::parasolid
