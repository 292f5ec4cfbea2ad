// Sheet bodies from sketch contours, planes, swept sketch curves and faces of bodies.
#include "engine/parasolid/parasolidsheets.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/parasolidredundant.h"
#include "engine/parasolid/parasolidsweep.h"
#include "engine/parasolid/sketchcurveconversion.h"
#include "kernel/pk.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace zp::parasolid {

namespace {

// Below this a half size, a sweep distance or the length of a direction vector counts as zero.
constexpr double smallestLength = 1e-8;

// Accepts 0 and tags that no longer exist, so cleanup code may call it without knowing what the
// kernel has already consumed. A failed deletion is only logged.
void deleteEntity(int tag) {
    bool is = false;
    if (tag != 0 && PK_ENTITY_is(tag, &is) == 0 && is && PK_ENTITY_delete(1, &tag) != 0) logError(__FILE__, __LINE__);
}

// The faces of the new sheets, in the order of the faces they copy.
std::vector<int> copyFacesIntoSheets(std::vector<int> const& faces) {
    pkx::MakeSheetOptions options;
    int n = 0;
    int* bodies = nullptr;
    pkx::TrackResults tracking;
    ScopeGuard release([&] { PK_ENTITY_track_r_f(&tracking); });
    const int error = PK_FACE_make_sheet_bodies(int(faces.size()), faces.data(), &options, &n, &bodies, &tracking);
    PK_MEMORY_free(bodies);  // the sheets are found through the tracking
    if (error != 0) {
        logError(__FILE__, __LINE__);
        return {};
    }
    std::vector<int> sheetFaces;
    for (int i = 0; i < tracking.n_track_records; ++i) {
        pkx::TrackRecord const& record = tracking.track_records[i];
        // Keeps only records that start from a face and have a product; records for other kinds of
        // topology would add entries that match no input face.
        if (record.n_original_entities < 1 || record.original_classes[0] != pkx::cls::face ||
            record.n_product_entities < 1)
            continue;
        // A record can list products of several classes, so each one is asked for its class and
        // only faces are kept.
        for (int k = 0; k < record.n_product_entities; ++k) {
            int cls = 0;
            if (PK_ENTITY_ask_class(record.product_entities[k], &cls) == 0 && cls == pkx::cls::face)
                sheetFaces.push_back(record.product_entities[k]);
        }
    }
    return sheetFaces;
}

// The sheet of one copied face with its holes filled and grown when asked; empty when
// the face fails.
std::optional<int> finishSheet(int face, bool extend, double distance) {
    std::vector<int> toExtend, holes;
    // Loops are sorted first and changed later: deleting a hole while walking would alter the
    // topology being walked.
    for (int loop : faceLoops(face)) {
        int type = 0;
        if (PK_LOOP_ask_type(loop, &type) != 0) {
            logError(__FILE__, __LINE__);
            return std::nullopt;
        }
        ::zp::logLine(::zp::LogLayer::kernel, fmt::format("loopType {}", type));
        // Outer and winding loops form the boundary that can grow, so their edges are gathered,
        // but only when extending. Two further types are left untouched. Any type not named here
        // is treated as a hole and deleted, so a loop type that must survive needs its own case.
        switch (type) {
            case pkx::token::loop_outer:
            case pkx::token::loop_winding:
                if (extend) {
                    std::vector<int> const edges = loopEdges(loop);
                    toExtend.insert(toExtend.end(), edges.begin(), edges.end());
                }
                break;
            case 5410:
            case 5418: break;
            default: holes.push_back(loop);
        }
    }
    std::fflush(stdout);
    // Removing a hole's loop lets the surface run across it, which fills the hole. This comes
    // before the extension, so the sheet grows with its holes already closed.
    if (!holes.empty() && PK_LOOP_delete_from_sheet_body(int(holes.size()), holes.data()) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    int sheet = 0;
    if (PK_FACE_ask_body(face, &sheet) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    // With extend set but a distance of 0 or less, the sheet is returned at its own size, holes
    // filled.
    if (extend && distance > 0) {
        if (toExtend.empty()) return std::nullopt;  // stays in the partition, unreferenced
        pkx::ExtendOptions options;
        options.distance = distance;
        pkx::TrackResults tracking;
        PK_TOPOL_local_r_t result;
        // Both structures are released when this block ends, on success as well as on failure; the
        // status is read before that.
        ScopeGuard release([&] {
            PK_TOPOL_track_r_f(&tracking);
            PK_TOPOL_local_r_f(&result);
        });
        const int error = PK_BODY_extend(sheet, int(toExtend.size()), toExtend.data(), &options, &tracking, &result);
        // A zero error code is not enough: the kernel can accept the call and still report in the
        // status that the extension did not work. Either case counts as failure.
        if (error != 0 || result.status != PK_local_status_ok_c) {
            if (error != 0) logError(__FILE__, __LINE__);
            else ZP_LOG("extend status " + std::to_string(result.status));
            // The optional returned is empty, so the caller never learns this tag; the sheet has
            // to be deleted here.
            deleteEntity(sheet);
            return std::nullopt;
        }
    }
    return sheet;
}

}  // namespace

// The wire body becomes the sheet in place, so the tag returned is the wire's own. On failure that
// body is deleted, and on success it belongs to the caller.
std::optional<int> makeSheetBodyFromContour(Contour const& contour, std::shared_ptr<Workplane> const& workplane) {
    if (!workplane) return std::nullopt;
    WireBody wire = makeWireBodyFromContour(contour, workplane, false);
    if (wire.body == 0) return std::nullopt;
    // Lists every edge index, 0 to 3 for a four-edged contour, so that outer curves and holes all
    // take part in making the face.
    std::vector<int> all(wire.edges.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    if (!makeFacesFromWire(wire.edges, all)) {
        deleteEntity(wire.body);
        return std::nullopt;
    }
    return wire.body;
}

std::optional<ProfileSheet> makeProfileSheet(Contour const& contour, std::shared_ptr<Workplane> const& workplane) {
    std::optional<int> sheet = makeSheetBodyFromContour(contour, workplane);
    if (!sheet) return std::nullopt;
    // The sheet is returned even when no face qualifies, so a caller has to test face for 0 as
    // well as testing the optional.
    return ProfileSheet{*sheet, firstFaceWithOuterLoop(bodyFaces(*sheet))};
}

std::optional<int> createPlanarSheetBody(std::shared_ptr<Workplane> const& workplane, double halfSize,
                                         double extension) {
    // Infinite and NaN sizes are refused before they reach the kernel. The sign of halfSize is
    // ignored, and a negative extension counts as 0.
    if (!workplane || !std::isfinite(halfSize) || !std::isfinite(extension) || std::abs(halfSize) < smallestLength)
        return std::nullopt;
    // Growing every edge of a square on a plane by the extension is a larger square.
    const double half = std::abs(halfSize) + std::max(0.0, extension);
    pkx::PlaneSf sf;
    const double3 o = workplane->origin, n = workplane->normal, x = workplane->xAxis;
    // Origin, normal, then x axis: the last one fixes how the square is turned about the normal.
    sf.basis_set = {{o.x, o.y, o.z}, {n.x, n.y, n.z}, {x.x, x.y, x.z}};
    int plane = 0;
    if (PK_PLANE_create(&sf, &plane) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    ScopeGuard dropPlane([&] { deleteEntity(plane); });  // the sheet owns a copy
    // Centred on the workplane's origin. A halfSize of -0.5 with an extension of 0.1 gives half
    // 0.6, so each side is 1.2 long; an extension of -0.2 leaves half at 0.5.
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
    // The length test on direction also protects normalize below from dividing by nearly zero.
    // Distance is tested by magnitude, so negative values pass.
    if (!curve || !workplane || std::abs(distance) < smallestLength || length(direction) < smallestLength)
        return std::nullopt;
    std::vector<PsCurveInterval> pieces = geometry2DToParasolid(curve, workplane);
    // Covers every return below and every piece, including those after the first, which are
    // converted but not swept.
    ScopeGuard dropCurves([&] {
        for (auto const& piece : pieces) deleteEntity(piece.curve);
    });
    if (pieces.empty()) return std::nullopt;
    const int wire = makeWireBody(pieces.front().curve, pieces.front().interval);
    if (wire == 0) return std::nullopt;
    // Only the direction's heading counts, not its length: (0, 0, 2) with distance -0.03 sweeps by
    // (0, 0, -0.03), against the direction. The wire body itself turns into the sheet, so its tag
    // is what gets returned.
    if (!sweepBody(wire, normalize(direction) * distance, false)) {
        logError(__FILE__, __LINE__);
        deleteEntity(wire);
        return std::nullopt;
    }
    return wire;
}

std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>> createSheetBodies(std::vector<ZephanId> const& ids,
                                                                                      bool extend, double distance) {
    auto sheets = std::make_shared<std::vector<std::shared_ptr<ParasolidBodyElement>>>();
    std::vector<int> faces;
    // Skipped faces leave no gap in the list: of three ids with the second on a mesh body, the
    // third id's sheet stands at index 1. Callers cannot pair ids and sheets by index.
    for (ZephanId const& id : ids)
        if (!hasFacetGeometry(int(id.topologyId))) faces.push_back(int(id.topologyId));
    if (faces.empty()) return sheets;
    // All faces are copied in one kernel call before the first is finished, so a failed copy gives
    // an empty list.
    for (int face : copyFacesIntoSheets(faces)) {
        std::optional<int> sheet = finishSheet(face, extend, distance);
        if (!sheet) break;
        auto element = std::make_shared<ParasolidBodyElement>(*sheet);
        deleteRedundantTopology(*sheet);
        element->visibility = Element::Visible;
        sheets->push_back(element);
    }
    return sheets;
}

}  // namespace zp::parasolid
