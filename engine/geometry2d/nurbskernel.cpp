/*
 * Runs kernel operations on a curve held as a plain standard form by building a short-lived kernel
 * curve, asking the kernel, and copying the answer back into engine values. The flattening and the
 * knot normalisation both start from temporaryCurve and delete its curve through a scope guard, so
 * no kernel entity outlives them. The form passed in is not changed.
 */
#include "engine/geometry2d/nurbskernel.h"

#include "engine/geometry2d/flatteningtolerances.h"

namespace zp::nurbskernel {

int temporaryCurve(NurbsStandardForm const& form) {
    PK_BCURVE_sf_s record = nurbsform::toKernel(form);
    // The record's arrays are released on success and on failure alike; only the curve's tag
    // leaves the function.
    auto freeRecord = ScopeGuard([&record] { nurbsform::freeStandardForm(record); });
    int curve = 0;
    if (PK_BCURVE_create(&record, &curve) != 0) {
        report();
        return 0;
    }
    return curve;
}

std::vector<double> flattenedPositions(NurbsStandardForm const& form) {
    int curve = temporaryCurve(form);
    auto deleteCurve = deleteEntity(curve);
    if (curve == 0) return {};
    PK_INTERVAL_s interval{};
    if (PK_CURVE_ask_interval(curve, &interval) != 0) {
        report();
        return {};
    }
    const FlatteningTolerances tolerances = currentFlatteningTolerances();
    int n = 0;
    double* positions = nullptr;
    // The guard refers to the variable, not its present null value, so it frees the array that the
    // call below stores there. The returned vector is filled before that happens: 5 points, for
    // example, become 15 doubles.
    auto freePositions = ScopeGuard([&positions] { PK_MEMORY_free(positions); });
    if (PK_CURVE_output_vectors(curve, interval, tolerances.chordal, tolerances.angle, 100, 0, &n, &positions) != 0) {
        report();
        return {};
    }
    return std::vector<double>(positions, positions + 3 * std::size_t(n));
}

std::optional<NurbsStandardForm> withNormalisedKnots(NurbsStandardForm const& form) {
    int curve = temporaryCurve(form);
    auto deleteCurve = deleteEntity(curve);
    pkx::ReparamOptions options;
    if (PK_BCURVE_reparameterise(curve, PK_INTERVAL_s{{0, 1}}, &options) != 0) report();
    PK_BCURVE_sf_s record;
    if (PK_BCURVE_ask(curve, &record) != 0) {
        report();
        return std::nullopt;
    }
    auto freeRecord = ScopeGuard([&record] { nurbsform::freeStandardForm(record); });
    return nurbsform::fromKernel(record);
}

}  // namespace zp::nurbskernel
