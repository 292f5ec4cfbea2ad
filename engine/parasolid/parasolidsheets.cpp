// Sheet bodies from sketch contours, planes and swept sketch curves.
#include "engine/parasolid/parasolidsheets.h"

#include "engine/base/scopeguard.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/sketchcurveconversion.h"
#include "kernel/pk.h"

#include <cmath>
#include <vector>

namespace zp::parasolid {

namespace {

constexpr double smallestLength = 1e-8;

void deleteEntity(int tag) {
    bool is = false;
    if (tag != 0 && PK_ENTITY_is(tag, &is) == 0 && is && PK_ENTITY_delete(1, &tag) != 0) logError(__FILE__, __LINE__);
}

}  // namespace

std::optional<int> makeSheetBodyFromContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane) {
    if (!workplane) return std::nullopt;
    WireBody wire = makeWireBodyFromContour(contour, workplane, false);
    if (wire.body == 0) return std::nullopt;
    std::vector<int> all(wire.edges.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    if (!makeFacesFromWire(wire.edges, all)) {
        deleteEntity(wire.body);
        return std::nullopt;
    }
    return wire.body;
}

std::optional<int> createPlanarSheetBody(std::shared_ptr<Workplane> const& workplane, double halfSize,
                                         double extension) {
    if (!workplane || !std::isfinite(halfSize) || !std::isfinite(extension) || std::abs(halfSize) < smallestLength)
        return std::nullopt;
    // Growing every edge of a square on a plane by the extension is a larger square.
    const double half = std::abs(halfSize) + std::max(0.0, extension);
    pkx::PlaneSf sf;
    const double3 o = workplane->origin, n = workplane->normal, x = workplane->xAxis;
    sf.basis_set = {{o.x, o.y, o.z}, {n.x, n.y, n.z}, {x.x, x.y, x.z}};
    int plane = 0;
    if (PK_PLANE_create(&sf, &plane) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    ScopeGuard dropPlane([&] { deleteEntity(plane); });  // the sheet owns a copy
    const double box[4] = {-half, half, -half, half};
    int body = 0;
    if (PK_SURF_make_sheet_body(plane, box, &body) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return body;
}

std::optional<int> createSheetBodyFromElement(std::shared_ptr<Geometry2D> const& curve,
                                              std::shared_ptr<Workplane> const& workplane, double3 direction,
                                              double distance) {
    if (!curve || !workplane || std::abs(distance) < smallestLength || length(direction) < smallestLength)
        return std::nullopt;
    std::vector<PsCurveInterval> pieces = geometry2DToParasolid(curve, workplane);
    ScopeGuard dropCurves([&] {
        for (auto const& piece : pieces) deleteEntity(piece.curve);
    });
    if (pieces.empty()) return std::nullopt;
    const int wire = makeWireBody(pieces.front().curve, pieces.front().interval);
    if (wire == 0) return std::nullopt;
    const double3 vector = normalize(direction) * distance;
    const double path[3] = {vector.x, vector.y, vector.z};
    int n = 0, check = 0;
    int* lateral = nullptr;
    int* base = nullptr;
    ScopeGuard release([&] {
        PK_MEMORY_free(lateral);
        PK_MEMORY_free(base);
    });
    if (PK_BODY_sweep(wire, path, false, &n, &lateral, &base, &check) != 0 ||
        check == pkx::token::local_check_failed) {
        logError(__FILE__, __LINE__);
        deleteEntity(wire);
        return std::nullopt;
    }
    return wire;
}

}  // namespace zp::parasolid
