// What lies under the pointer in a sketch: its curves (from the drawn polylines),
// its regions, body faces and edges, chosen by the pick mask, nearest first.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchelement.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace zp {

namespace {

using Records = std::map<ZephanId, Picking::PickResult, ZephanIdOrder>;

// Every bit asked for must be set, so faces, edges and regions each need Base in the mask as well
// as their own bits.
bool has(uint16_t mask, uint16_t bits) { return (mask & bits) == bits; }

void keep(Records& records, std::optional<Picking::PickResult> const& pick) {
    if (pick) records[pick->zephanId] = *pick;
}

double3 toDouble(float3 p) { return simd::convert<double>(p); }

}  // namespace

// Collects hits in one map per kind, so an entity is listed once per kind, then merges and sorts
// them. The document is asked for faces and edges before the drawable's mutex is taken; that lock
// covers only the drawn regions and curves.
std::vector<Picking::PickResult> InputSubModeManager::pickSketch(TouchEvent const& event) const {
    if (!pickingEnabled || !sketch) return {};
    Records faces, edges, regions, curves;
    auto database = Engine::shared().database;
    if (database && has(pickMask, sketch_pick::Base | sketch_pick::Faces))
        database->perform([&](std::shared_ptr<Database> const& document) { keep(faces, document->pickFace(event)); });
    if (database && has(pickMask, sketch_pick::Base | sketch_pick::Edges))
        database->perform([&](std::shared_ptr<Database> const& document) { keep(edges, document->pickEdge(event)); });

    {
        // The references into the drawn geometry below are valid only under this lock, so they
        // must not leave the block; the records kept are copies.
        std::lock_guard lock(sketch->drawable->mutex);
        DrawableGeometry const& drawn = *sketch->drawable->geometry;
        if (has(pickMask, sketch_pick::Base | sketch_pick::Regions)) keep(regions, drawn.pickFromContourBuffer(event));
        if (pickMask & sketch_pick::Curves) {
            const double3 O = event.rayOrigin, r = event.rayDirection;
            const double rayLength = simd::length(r);
            auto const& polylines = *drawn.drawablePolylines;
            for (std::size_t i = 0; i < polylines.size(); ++i) {
                DrawablePolyline const& line = polylines[i];
                // Control polygons and other graphics that name nothing are not picked.
                if (line.vertexCount() < 2 || line.zephanId == kSketchNoEntity || !(rayLength > 0)) continue;
                auto const& v = *line.vertices;
                for (std::size_t k = 0; k + 1 < v.size(); ++k) {
                    const double3 a = toDouble(v[k]), b = toDouble(v[k + 1]);
                    const double3 E = closestPointOnSegmentToRay(O, r, a, b);
                    if (!zp::isNearRay(event, E)) continue;
                    // Dividing by the ray's length gives a true distance along it, whatever the
                    // length of r. With r = (0, 0, 2) and E - O = (0, 0, 6) it is 12 / 2 = 6.
                    const Picking::PickResult record{line.zephanId, simd::dot(E - O, r) / rayLength, E,
                                                     toleranceAt(event, E), distanceToRay(event, E)};
                    curves[line.zephanId] = record;
                    // At a point where another curve's piece ends too, that curve is joined and hit alike.
                    const bool atEnd = simd::distance(E, a) < kSketchSamePoint || simd::distance(E, b) < kSketchSamePoint;
                    // Only a hit at a vertex can be shared with another curve here; curves that
                    // merely cross in mid-piece are each found by their own ray test.
                    if (!atEnd) continue;
                    for (std::size_t j = 0; j < polylines.size(); ++j) {
                        DrawablePolyline const& other = polylines[j];
                        if (j == i || other.zephanId == kSketchNoEntity || other.zephanId == line.zephanId) continue;
                        for (float3 const& p : *other.vertices)
                            if (simd::distance(toDouble(p), E) < kSketchSamePoint) {
                                // The joined curve takes over the point and distances of this hit,
                                // so both get the same sort key and neither is preferred by
                                // rounding.
                                curves[other.zephanId] = Picking::PickResult{other.zephanId, record.rayParameter,
                                                                             record.point, record.tolerance,
                                                                             record.distanceToRay};
                                break;
                            }
                    }
                }
            }
        }
    }

    std::vector<Picking::PickResult> list;
    for (auto const& [id, record] : curves) list.push_back(record);
    // A curve hit suppresses the regions, otherwise a click on a region's border would also return
    // the region beside it.
    if (curves.empty())
        for (auto const& [id, record] : regions) list.push_back(record);
    for (auto const& [id, record] : faces) list.push_back(record);
    for (auto const& [id, record] : edges) list.push_back(record);
    // The key is the distance from the ray, not the depth along it. Being stable, the sort leaves
    // ties in the order added: curves or regions, then faces, then edges.
    std::stable_sort(list.begin(), list.end(), [](auto const& a, auto const& b) {
        return a.distanceToRay < b.distanceToRay;
    });
    return list;
}

}  // namespace zp
