// Sketch regions from the kernel: imprint, read the faces' loops back as 2D curves
// carrying the sketch curves' identities, tessellate the region faces, roll back.
#include "engine/parasolid/parasolidcontour.h"

#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry3d/geometry3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidcurves.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidrendering.h"
#include "engine/parasolid/sketchcurveconversion.h"
#include "kernel/pk.h"

#include <algorithm>
#include <utility>

namespace zp {

namespace {

// Compared with LoopTagType::type, which otherFaceLoops fills unchanged from PK_LOOP_ask_type, so
// these must equal the kernel's own loop type numbers.
constexpr int kLoopWire = 5411;
constexpr int kLoopOuter = 5412;
constexpr int kLoopInner = 5413;

// The 2D curve of a 3D loop curve on the plane, carrying the edge's identity.
std::shared_ptr<Geometry2D> onPlane(std::shared_ptr<Geometry3D> const& curve, Workplane const& plane) {
    if (!curve) return nullptr;
    auto flat = curve->transformTo2D(plane);
    // The identity is copied by hand onto the flat curve; it is what links a region's boundary
    // back to the sketch curve that made it.
    if (flat) flat->zephanId = curve->zephanId;
    return flat;
}

}  // namespace

ParasolidContour::ParasolidContour(std::shared_ptr<Workplane> workplane, uint32_t elementId)
    : workplane(std::move(workplane)), elementId(elementId) {}

// Numbers run on for the life of the object and are not reset between runs: if the first run makes
// contours 1 to 3, the next one starts at 4.
Contour ParasolidContour::newContour() {
    Contour contour;
    contour.id = ZephanId(ZephanId::Type::Contour, elementId, uint32_t(nextTopologyId++));
    return contour;
}

bool ParasolidContour::computeContours(std::vector<std::shared_ptr<Geometry2D>> const& curves) {
    contours = std::make_shared<std::vector<Contour>>();
    if (!workplane) return false;
    auto& session = Engine::shared().parasolid;
    // Held from the mark to the return to it: a worker's import must not create bodies
    // in between, or going back to the mark would delete them again.
    KernelHold hold;
    // The roll back guard is declared after the hold and so is destroyed first: the kernel is back
    // at the mark before the hold is released. Keep the two in this order.
    const int mark = session.makePmark();
    if (mark == 0) return false;
    // Every way out goes back to the mark, so nothing of the work survives.
    ScopeGuard rollBack([&] { session.gotoPmark(mark); });

    if (!createSheetBody() || !imprintCurves(curves)) return false;
    const auto loops = sheetLoops();
    // sheetLoops leaves out the sheet's own boundary, so a sheet on which nothing was imprinted
    // gives no loops and ends here with an empty contour list.
    if (loops.empty()) return false;
    // The imprint may have split the sheet's face, so the owner of the boundary loop is asked
    // again. That face is the area outside the closed curves, and buildContours must not take it
    // for a region.
    if (PK_LOOP_ask_face(outerLoop, &baseFace) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return false;
    }
    buildContours(loops);
    return true;
}

// Passing 0 leaves out no loop, and baseFace 0 matches no face, so the face's outer loop becomes a
// region and its inner loops become holes in it. The workplane must be set, as buildContours
// dereferences it.
bool ParasolidContour::computeContoursFromBody(int faceTag) {
    contours = std::make_shared<std::vector<Contour>>();
    auto loops = parasolid::otherFaceLoops(faceTag, 0);
    if (!loops || loops->empty()) return false;
    baseFace = 0;
    buildContours(*loops);
    return true;
}

bool ParasolidContour::createSheetBody() {
    pkx::PlaneSf sf;
    const double3 origin = workplane->origin, normal = workplane->normal, x = workplane->xAxis;
    for (int i = 0; i < 3; ++i) {
        sf.basis_set.location[i] = origin[i];
        sf.basis_set.axis[i] = normal[i];
        sf.basis_set.ref_direction[i] = x[i];
    }
    int plane = 0;
    // The ranges run from -10 to 10 along both plane directions, centred on the workplane's
    // origin. Curves beyond that are off the sheet and cannot bound a region.
    const double box[4] = {-10, 10, -10, 10};
    if (PK_PLANE_create(&sf, &plane) != 0 || PK_SURF_make_sheet_body(plane, box, &sheetBody) != 0) {
        sheetBody = 0;
        parasolid::logError(__FILE__, __LINE__);
        return false;
    }
    if (PK_BODY_ask_first_face(sheetBody, &baseFace) != 0) return false;
    int n = 0;
    int* loops = nullptr;
    if (PK_FACE_ask_loops(baseFace, &n, &loops) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return false;
    }
    ScopeGuard release([&] { PK_MEMORY_free(loops); });
    if (n == 0) return false;
    // A fresh sheet has a single face with a single loop, its boundary. The tag is kept to
    // recognise that loop after the imprint.
    outerLoop = loops[0];
    return true;
}

bool ParasolidContour::imprintCurves(std::vector<std::shared_ptr<Geometry2D>> const& curves) {
    if (baseFace == 0) return false;
    std::vector<int> kernelCurves;
    std::vector<PK_INTERVAL_s> intervals;
    std::vector<ZephanId> idOfCurve;
    for (auto const& curve : curves) {
        if (!curve || curve->isConstruction) continue;
        // One sketch curve may become several kernel pieces. The three vectors grow together, so
        // one index gives a piece, its interval and the identity of the curve it came from.
        for (PsCurveInterval const& piece : parasolid::geometry2DToParasolid(curve, workplane)) {
            kernelCurves.push_back(piece.curve);
            intervals.push_back(piece.interval);
            idOfCurve.push_back(ZephanId(ZephanId::Type::SketchCurveOnSheetEdge, curve->zephanId.elementId,
                                         curve->zephanId.topologyId));
        }
    }
    // Nothing to imprint is not a failure here; the caller finds out from the empty loop list.
    if (kernelCurves.empty()) return true;

    pkx::TrackResults tracking;
    ScopeGuard release([&] { PK_ENTITY_track_r_f(&tracking); });
    if (PK_FACE_imprint_curves_2(baseFace, int(kernelCurves.size()), kernelCurves.data(), intervals.data(), nullptr,
                                 &tracking) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return false;
    }
    std::vector<std::pair<int, ZephanId>> identities;
    for (int r = 0; r < tracking.n_track_records; ++r) {
        pkx::TrackRecord const& record = tracking.track_records[r];
        if (record.n_original_entities < 1 || record.original_classes[0] != pkx::cls::curve) continue;
        // The record names the piece an edge came from, and its position leads to the identity. If
        // curve A gave piece 101 and B gave 102 and 103, an edge from 103 is found at index 2 and
        // gets B's identity.
        auto found = std::find(kernelCurves.begin(), kernelCurves.end(), record.original_entities[0]);
        if (found == kernelCurves.end()) continue;
        const ZephanId id = idOfCurve[size_t(found - kernelCurves.begin())];
        for (int p = 0; p < record.n_product_entities; ++p) {
            int cls = 0;
            // Products can be of other classes too; only edges carry the identity that is read
            // back with the loops.
            if (PK_ENTITY_ask_class(record.product_entities[p], &cls) == 0 && cls == pkx::cls::edge)
                identities.emplace_back(record.product_entities[p], id);
        }
    }
    // In one kernel change: one per edge made every edge's attribute copy the whole sheet.
    parasolid::setEntityZephanIds(identities);
    return true;
}

std::vector<parasolid::LoopTagType> ParasolidContour::sheetLoops() const {
    std::vector<parasolid::LoopTagType> loops;
    int n = 0;
    int* faces = nullptr;
    if (PK_BODY_ask_faces(sheetBody, &n, &faces) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return loops;
    }
    ScopeGuard release([&] { PK_MEMORY_free(faces); });
    // A face whose loops cannot be read gives null and is passed over, while the other faces still
    // count.
    for (int i = 0; i < n; ++i)
        if (auto face = parasolid::otherFaceLoops(faces[i], outerLoop))
            loops.insert(loops.end(), face->begin(), face->end());
    return loops;
}

// For two nested circles the base face's inner loop yields nothing, the ring becomes a region with
// one hole and the disc a second region. The ring's inner loop matches neither branch as a record
// of its own; it is read with its face.
void ParasolidContour::buildContours(std::vector<parasolid::LoopTagType> const& loops) {
    Workplane const& plane = *workplane;
    auto isRegion = [&](parasolid::LoopTagType const& record) {
        return record.type == kLoopOuter && record.face != baseFace;
    };
    // All region faces are faceted in one kernel call: one mesher run for the whole sheet.
    std::vector<int> regionFaces;
    for (parasolid::LoopTagType const& record : loops)
        if (isRegion(record)) regionFaces.push_back(record.face);
    // The meshes are used up in the order of regionFaces. Both passes must choose records with the
    // same test, and each region must take its mesh, or later regions get the wrong triangles.
    auto fills = ParasolidRendering::shared().tesselatePlanarFaces2D(regionFaces, plane);
    size_t nextFill = 0;
    for (parasolid::LoopTagType const& record : loops) {
        const bool onBase = record.face == baseFace;
        if (record.type == kLoopWire || (record.type == kLoopInner && onBase)) {
            auto curves = parasolid::loopDistinctEdgeCurves(record.loop, plane.normal);
            // Only wire edges are returned, so an inner loop that merely surrounds regions comes
            // back empty and makes no contour. What remains are open chains that enclose nothing.
            if (!curves || curves->empty()) continue;
            Contour contour = newContour();
            for (auto const& curve : *curves)
                if (auto flat = onPlane(curve, plane)) contour.addSecondaryCurve(flat);
            contours->push_back(std::move(contour));
        } else if (isRegion(record)) {
            Contour contour = newContour();
            contour.triangles = std::move(fills[nextFill++]);
            int n = 0;
            int* faceLoops = nullptr;
            // If the loops cannot be read, the region is still added, with its triangles but
            // without curves.
            if (PK_FACE_ask_loops(record.face, &n, &faceLoops) != 0) n = 0;
            ScopeGuard release([&] { PK_MEMORY_free(faceLoops); });
            for (int i = 0; i < n; ++i) {
                int type = 0;
                if (PK_LOOP_ask_type(faceLoops[i], &type) != 0) continue;
                // Wire loops have records of their own and become separate contours in the branch
                // above; taking them here would list them twice.
                if (type != kLoopOuter && type != kLoopInner) continue;
                auto curves = parasolid::loopCurves(faceLoops[i], plane.normal);
                Contour::Curves hole;
                for (auto const& curve : curves ? *curves : parasolid::Curves3D{}) {
                    auto flat = onPlane(curve, plane);
                    if (!flat) continue;
                    // A wire edge can hang from an outer or inner loop without bounding the face,
                    // so it is kept apart from the boundary and the hole.
                    if (curve->isWire) contour.addSecondaryCurve(flat);
                    else if (type == kLoopOuter) contour.addCurve(flat);
                    else hole.push_back(flat);
                }
                if (type == kLoopInner) contour.addLoop(std::move(hole));
            }
            contours->push_back(std::move(contour));
        }
    }
}

}  // namespace zp
