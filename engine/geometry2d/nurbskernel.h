// What the NURBS curve files share: the failure report of a kernel call, with the
// file and line of the call, and the guard that deletes a temporary kernel entity.
#pragma once

#include "engine/base/scopeguard.h"
#include "engine/geometry2d/nurbsstandardform.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <optional>
#include <source_location>
#include <vector>

namespace zp::nurbskernel {

// Prints "{file}:{line} - {the kernel's last error}" for the calling line.
inline void report(std::source_location where = std::source_location::current()) {
    parasolid::logError(where.file_name(), int(where.line()));
}

// Deletes whatever the tag variable holds when the scope ends (0 is harmless).
inline auto deleteEntity(int const& tag) {
    return ScopeGuard([&tag] { PK_ENTITY_delete(1, &tag); });
}

inline auto deleteEntities(std::vector<int> const& tags) {
    return ScopeGuard([&tags] {
        if (!tags.empty()) PK_ENTITY_delete(int(tags.size()), tags.data());
    });
}

// A new kernel curve of the standard form, which the caller deletes; 0 (reported) on failure.
int temporaryCurve(NurbsStandardForm const& form);

// The curve's polyline over its whole interval at the engine's current tolerances,
// as x, y, z triples; empty (reported) when the kernel refuses.
std::vector<double> flattenedPositions(NurbsStandardForm const& form);

// The same curve with its knots running from 0 to 1; nothing (reported) when the
// kernel cannot read the curve back.
std::optional<NurbsStandardForm> withNormalisedKnots(NurbsStandardForm const& form);

}  // namespace zp::nurbskernel
