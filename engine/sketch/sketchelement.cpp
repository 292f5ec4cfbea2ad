// The sketch's curve list: identities, additions, replacements and transforms,
// with the key-point cache kept in step with every change.
#include "engine/sketch/sketchelement.h"

#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/localization.h"

#include <algorithm>

namespace zp {

namespace {

// Keeps a sketch's curves in an ordered list with their snap points in a second one, both keyed by
// curve id. A new curve gets its id from assignId before addGeometry takes it, since id 0 is
// refused there. Later edits look the curve up by id, change it in place or swap it, then drop its
// key points and cache them afresh. Curves are shared pointers, so an edit in place shows to
// everyone holding the curve.
bool sameCurveId(ZephanId const& a, ZephanId const& b) {
    return a.type == b.type && a.elementId == b.elementId && a.topologyId == b.topologyId;
}

}  // namespace

std::string SketchElement::baseElementName() const { return Localization::localized("Sketch"); }

std::shared_ptr<Geometry2D> SketchElement::geometryWithId(ZephanId const& id) const {
    // The asked id's element is compared with the sketch's, not with the curve's own, while
    // removeGeometry and replaceGeometry compare all three parts.
    if (id.elementId != zephanId.elementId) return nullptr;
    for (auto const& curve : geometries)
        if (curve->zephanId.topologyId == id.topologyId && curve->zephanId.type == id.type) return curve;
    return nullptr;
}

std::shared_ptr<Geometry2D> SketchElement::assignId(std::shared_ptr<Geometry2D> const& curve) {
    if (!curve) return curve;
    ZephanId const& id = curve->zephanId;
    // One zero part is enough to replace the whole id: with the counter at 4, a curve with
    // topology id 0 gets 4 and the counter moves to 5.
    if (id.type != 0 && id.elementId != 0 && id.topologyId != 0) return curve;
    curve->zephanId = ZephanId(ZephanId::Type::SketchGeometry, zephanId.elementId, nextTopologyId++);
    return curve;
}

std::vector<std::shared_ptr<Geometry2D>> SketchElement::assignIds(
    std::vector<std::shared_ptr<Geometry2D>> const& curves) {
    // Null entries stay in place, so the result lines up with the input index by index.
    std::vector<std::shared_ptr<Geometry2D>> result;
    result.reserve(curves.size());
    for (auto const& curve : curves) result.push_back(assignId(curve));
    return result;
}

void SketchElement::addGeometry(std::shared_ptr<Geometry2D> const& curve) {
    // Topology id 0 names no curve: such a curve could never be found, picked or trimmed.
    if (!curve || curve->zephanId.topologyId == 0) return;
    geometries.push_back(curve);
    cacheKeyPoints(*curve, curve->zephanId);
}

bool SketchElement::removeGeometry(ZephanId const& id) {
    const std::size_t before = geometries.size();
    std::erase_if(geometries, [&](auto const& curve) { return sameCurveId(curve->zephanId, id); });
    dropKeyPoints(id);
    return geometries.size() < before;
}

// Swaps the pointer at the same list position and leaves the key points alone; updateGeometry
// refreshes them afterwards.
bool SketchElement::replaceGeometry(std::shared_ptr<Geometry2D> const& curve) {
    if (!curve || curve->zephanId.topologyId == 0) return false;
    for (auto& stored : geometries) {
        if (sameCurveId(stored->zephanId, curve->zephanId)) {
            stored = curve;
            return true;
        }
    }
    return false;
}

bool SketchElement::updateGeometry(std::shared_ptr<Geometry2D> const& curve) {
    if (!curve) return false;
    auto stored = geometryWithId(curve->zephanId);
    if (!stored) return false;
    if (stored->update(curve)) {
        dropKeyPoints(curve->zephanId);
        cacheKeyPoints(*stored, curve->zephanId);
        return true;
    }
    // An object cannot change its class, so a circle that becomes an arc, or the reverse, is
    // swapped for the given curve instead of updated.
    const bool circleAndArc = (std::dynamic_pointer_cast<Circle2D>(stored) && std::dynamic_pointer_cast<Arc2D>(curve)) ||
                              (std::dynamic_pointer_cast<Arc2D>(stored) && std::dynamic_pointer_cast<Circle2D>(curve));
    if (!circleAndArc || !replaceGeometry(curve)) return false;
    dropKeyPoints(curve->zephanId);
    cacheKeyPoints(*curve, curve->zephanId);
    return true;
}

bool SketchElement::transformGeometry(ZephanId const& id, double4x4 const& matrix) {
    auto curve = geometryWithId(id);
    if (!curve) return false;
    curve->transform(matrix);
    dropKeyPoints(id);
    cacheKeyPoints(*curve, id);
    return true;
}

void SketchElement::hideGeometry(ZephanId const& id) {
    hiddenGeometryIds.insert(id);
    dropKeyPoints(id);
}

void SketchElement::showHiddenGeometries() {
    // A curve removed while hidden is no longer found and is skipped.
    for (ZephanId const& id : hiddenGeometryIds)
        if (auto curve = geometryWithId(id)) cacheKeyPoints(*curve, id);
    hiddenGeometryIds.clear();
}

void SketchElement::updateNextTopologyId() {
    // Starting from 0 makes an empty list give 1, the lowest id addGeometry accepts; ids 3, 9 and
    // 4 give 10, and gaps are not reused.
    uint32_t highest = 0;
    for (auto const& curve : geometries) highest = std::max(highest, curve->zephanId.topologyId);
    nextTopologyId = highest + 1;
}

void SketchElement::cacheKeyPoints(Geometry2D const& curve, ZephanId const& id) {
    // This only appends, so a refresh must call dropKeyPoints first or the old points stay beside
    // the new.
    auto points = curve.keyPoints();
    if (!points) return;
    for (KeyPoint const& point : *points) keyPoints.push_back(SketchKeyPoint{id, point});
}

void SketchElement::dropKeyPoints(ZephanId const& id) {
    std::erase_if(keyPoints, [&](SketchKeyPoint const& entry) { return entry.geometryId == id; });
}

std::shared_ptr<SketchElement> makeSketchElement(std::shared_ptr<Workplane> const& workplane) {
    auto sketch = std::make_shared<SketchElement>();
    // With its own copy, the sketch stays put when the caller's plane changes later.
    if (workplane) sketch->workplane = std::make_shared<Workplane>(*workplane);
    return sketch;
}

}  // namespace zp
