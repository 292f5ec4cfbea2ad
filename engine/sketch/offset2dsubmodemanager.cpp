// Offsetting a sketch region: the arrow on its boundary, the live offset computed
// by the kernel inside a partition mark, and the commit of the offset curves.
#include "engine/sketch/offset2dsubmodemanager.h"

#include "engine/atomicdatabase.h"
#include "engine/element.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/geometry3d/geometry3d.h"
#include "engine/localization.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"
#include "engine/parasolid/parasolidplanar.h"
#include "engine/sketch/sketchcommandsupport.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

Bridge& bridge() { return *Engine::shared().bridge; }

// The zero w leaves out the matrix's translation, so directions only turn, while point3 below
// passes w = 1 and is moved as well.
double3 direction3(double4x4 const& m, double3 v) { return (m * double4(v, 0.0)).xyz(); }
double3 point3(double4x4 const& m, double3 p) { return (m * double4(p, 1.0)).xyz(); }

}  // namespace

Offset2dSubModeManager::Offset2dSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch)
    : InputSubModeManager(std::move(owner), std::move(sketch), sketch_pick::Base | sketch_pick::Regions) {
    arrowMesh = loadGizmoSymbol3D("arrow-manipulator", {0, 0});
    arrowActiveMesh = loadGizmoSymbol3D("arrow-manipulator-active", {0, 0});
    arrowHoverMesh = loadGizmoSymbol3D("arrow-manipulator-hover", {0, 0});
    focusedInputId = kDistanceField;
    overlayDirty = true;
}

Offset2dSubModeManager::~Offset2dSubModeManager() = default;

void Offset2dSubModeManager::showOptions() {
    bridge().setUIMessage(Localization::localized("Offset"), Localization::localized("Select contour to offset"));
}

// --- selection and the arrow's place ---------------------------------------------------------------

void Offset2dSubModeManager::selectionDidUpdate(std::vector<ZephanId> const& ids) {
    // The curves belong to the previous selection, so they go before anything is drawn for the new
    // one.
    results.clear();
    if (!sketch || !sketch->workplane) return;
    if (ids.empty()) {
        // An anchor with a zero direction means there is no arrow: overlayDrawable then draws
        // nothing and hitArrow reports no hit.
        anchor = Anchor{};
        pickingEnabled = true;
        overlayDirty = true;
        updatePreview();
        return;
    }
    // The anchor has to be set before the distance, because setDistance builds the arrow's shift
    // from anchor.direction. With pickingEnabled off, pointerMoved no longer passes hover events
    // to the base class.
    anchor = computeArrowAnchor();
    pickingEnabled = false;
    overlayDirty = true;
    // A new region starts from the distance the panel shows.
    setDistance(kDistanceField, 0);
    updatePreview();
    showDistancePanel(kDistanceField, 0);
}

// Projects the last pick onto the sketch curves behind each selected contour and keeps the nearest
// hit. Curves that yield no closest point, parameter or normal are passed over; if none is left,
// the empty anchor hides the arrow.
Offset2dSubModeManager::Anchor Offset2dSubModeManager::computeArrowAnchor() const {
    struct Candidate {
        double2 point, normal;
        double distance;
    };
    const double2 p = toPlane(lastPickPoint);
    std::vector<Candidate> candidates;
    for (ZephanId const& id : selectedIds()) {
        if (id.type != uint8_t(ZephanId::Type::Contour)) continue;
        auto contours = sketch->contoursWithId(id);
        if (contours->empty()) continue;
        for (auto const& piece : contours->front().curves) {
            // The piece's id with its type changed to SketchGeometry is the key to the sketch's
            // own curve, and the search runs on that curve.
            ZephanId curveId = piece->zephanId;
            curveId.type = uint8_t(ZephanId::Type::SketchGeometry);
            auto curve = sketch->geometryWithId(curveId);
            if (!curve) continue;
            auto c = closestPointOnCurve(curve, p);
            if (!c) continue;
            // normalAt takes a curve parameter, not a point, so the closest point is first turned
            // back into one.
            auto parameters = curve->parametersAt(*c, 1e-4);
            if (!parameters || parameters->empty()) continue;
            auto normal = curve->normalAt(parameters->front());
            if (!normal) continue;
            candidates.push_back({*c, *normal, simd::distance(*c, p)});
        }
    }
    if (candidates.empty()) return Anchor{};
    std::sort(candidates.begin(), candidates.end(),
              [](Candidate const& a, Candidate const& b) { return a.distance < b.distance; });
    Candidate const& best = candidates.front();
    double2 direction = best.normal;
    const double2 towardsClick = p - best.point;
    const double l = simd::length(towardsClick);
    // A normal that points to the click's side is reversed. With the click at (1, 1), the nearest
    // point (1, 0) and normal (0, 1), the dot product is 1 and the arrow gets (0, -1). A click
    // exactly on the curve gives l = 0; the normal is then kept and the division skipped.
    if (l > 0 && simd::dot(direction, towardsClick / l) > 0) direction = -direction;
    return Anchor{{best.point.x, best.point.y, 0}, {direction.x, direction.y, 0}};
}

// --- the offset and its preview ------------------------------------------------------------------

bool Offset2dSubModeManager::computeOffset() {
    // Each attempt starts without the last error or curves, so an early return leaves neither a
    // stale message nor a stale preview.
    bridge().setUIErrorMessage(std::nullopt);
    results.clear();
    if (!sketch || !sketch->workplane) return false;
    const auto ids = selectedIds();
    if (ids.empty()) return false;
    auto& session = Engine::shared().parasolid;
    const int mark = session.makePmark();
    // Zero means no mark was made. Leaving here, before the guard exists, avoids a rollback to a
    // mark that isn't there.
    if (mark == 0) return false;
    // The wire and its offsets are only looked at: the kernel goes back to the mark.
    ScopeGuard rollBack([&] { session.gotoPmark(mark); });
    for (ZephanId const& id : ids) {
        if (id.type != uint8_t(ZephanId::Type::Contour)) continue;
        auto contours = sketch->contoursWithId(id);
        if (contours->empty()) continue;
        auto offset = parasolid::offsetPlanarWire(contours->front(), cornerType, sketch->workplane, distance);
        if (offset.error) {
            // The result is all or nothing: when one region fails, the curves already gathered
            // from earlier regions are dropped too, so confirm can't commit part of a selection.
            results.clear();
            bridge().setUIErrorMessage(offset.error);
            return false;
        }
        if (offset.curves.empty()) {
            results.clear();
            bridge().setUIErrorMessage(Localization::localized("Invalid Offset Operation"));
            return false;
        }
        // The curves are converted to plane geometry inside the loop, while the guard has not yet
        // rolled the kernel back. Those with no plane form are left out.
        for (auto const& curve : offset.curves)
            if (auto flat = curve->transformTo2D(*sketch->workplane)) results.push_back(flat);
    }
    return !results.empty();
}

// Draws the curves already in results again; the kernel is not asked for a new offset.
void Offset2dSubModeManager::redraw() { updatePreview(); }

// Replaces the document's temporary drawables with the arrow overlay and the curves in results. It
// doesn't compute the offset, so callers that change the distance or corner type run computeOffset
// first.
void Offset2dSubModeManager::updatePreview() {
    if (!sketch) return;
    auto const& settings = Engine::shared().configuration;
    std::vector<DrawablePolyline> polylines;
    if (sketch->workplane) {
        // The results are in plane coordinates; this matrix takes them to world space as they are
        // flattened.
        const float4x4 W = simd::convert<float>(sketch->workplane->toWorld);
        for (auto const& curve : results) {
            auto flattened = curve->transformedFlatten3Df(W);
            if (!flattened || flattened->empty()) continue;
            std::vector<float3> vertices;
            for (float4 const& p : *flattened) vertices.push_back(p.xyz());
            polylines.emplace_back(kSketchNoEntity, settings.sketchColor, settings.lineWidth, DrawablePolyline::Ordinary,
                                   vertices);
        }
    }
    auto database = Engine::shared().database;
    if (!database) return;
    // The overlay is brought up to date before the temporary drawables are locked, so its own
    // mutex and theirs are not taken nested here.
    auto overlayNow = overlayDrawable();
    database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            DrawableGeometry& into = *document->temporaryDrawables->geometry;
            // Clearing comes even when there is nothing to append, which is how an emptied
            // selection removes the old preview. The inner scope ends the lock before the vertex
            // buffer is rebuilt.
            into.clear();
            into.append(overlayNow);
            into.append(polylines);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

std::shared_ptr<AtomicDrawableGeometry> Offset2dSubModeManager::overlayDrawable() {
    // The overlay is rebuilt only when flagged. gizmoModel and labelPosition are refreshed in the
    // same pass and used for hit tests, so a change to the anchor, distance or hover state that
    // doesn't set overlayDirty leaves both drawing and picking at the old place.
    if (!overlayDirty) return overlay;
    overlayDirty = false;
    std::lock_guard lock(overlay->mutex);
    DrawableGeometry& into = *overlay->geometry;
    into.clear();
    labelPosition.reset();
    if (simd::length(anchor.direction) == 0) return overlay;
    // arrowTransform is a pure shift in world space. An anchor at (3, 0, 0) with world direction
    // (0, 1, 0) and distance 2 puts the arrow at (3, 2, 0), on the offset side.
    const double3 origin = point3(arrowTransform, toWorld({anchor.position.x, anchor.position.y}));
    const double3 axis = direction3(workplane.toWorld, anchor.direction);
    auto const& view = Engine::shared().viewWorkplane;
    double3 up = -view.normal;
    // Seen end-on the arrow takes the screen's up, so it still has a frame.
    if (simd::length(simd::cross(simd::normalize(axis), simd::normalize(up))) < 1e-6) up = view.yAxis;
    // The axis is passed as the work plane's normal, so the mesh's local z runs along the arrow.
    gizmoModel = gizmoMatrix(Workplane::fromOriginNormalAndUp(origin, axis, up));
    // Dragging wins over hovering, so the active mesh stays while the pointer moves.
    auto const& mesh = dragging ? arrowActiveMesh : arrowHovered ? arrowHoverMesh : arrowMesh;
    // The loop copies each triangle, so the loaded mesh keeps its local coordinates and can be
    // placed afresh next time.
    if (mesh && mesh->triangles)
        for (auto triangle : *mesh->triangles) {
            triangle.p0 = (gizmoModel * float4(triangle.p0, 1)).xyz();
            triangle.p1 = (gizmoModel * float4(triangle.p1, 1)).xyz();
            triangle.p2 = (gizmoModel * float4(triangle.p2, 1)).xyz();
            into.append(triangle);
        }
    // One tip point, 600 along local z and scaled by the gizmo matrix, serves the label, its click
    // test and the input field, so the three stay together.
    const float3 tip = (gizmoModel * float4(0, 0, 600, 1)).xyz();
    labelPosition = std::make_unique<double3>(simd::convert<double>(tip));
    bridge().setPositionToUniqueInput(kDistanceField, tip);
    into.append(MeshToolTip{tip, Formatter::formatLengthFromMeters(distance)});
    return overlay;
}

// --- values ----------------------------------------------------------------------------------------

void Offset2dSubModeManager::showDistancePanel(int64_t fieldId, double value) {
    // For another field id an empty panel is sent in place of the distance panel.
    if (fieldId != kDistanceField) {
        bridge().showInputPanel(InputPanel{});
        return;
    }
    bridge().setValueToUniqueInput(kDistanceField, value);
    InputPanel panel;
    panel.fields.push_back({Localization::localized("Distance"), FormatterType::Length, kDistanceField});
    panel.uniqueID = makeUniqueId();
    bridge().showInputPanel(panel);
    bridge().setFocusToUniqueInput(kDistanceField);
}

// Stores the distance, shows it in the input field and moves the arrow. It neither recomputes the
// offset nor marks the overlay, so callers do both as needed.
void Offset2dSubModeManager::setDistance(int64_t fieldId, double value) {
    if (fieldId != kDistanceField) return;
    distance = value;
    bridge().setValueToUniqueInput(kDistanceField, value);
    // The shift is rebuilt from identity, so distances are absolute: 2 followed by 3 leaves the
    // arrow 3 from its anchor, not 5.
    arrowTransform = double4x4::identity();
    arrowTransform[3] = double4(direction3(workplane.toWorld, anchor.direction) * value, 1.0);
}

void Offset2dSubModeManager::updateValue(int64_t fieldId, double value) {
    if (fieldId != kDistanceField) return;
    setDistance(fieldId, value);
    overlayDirty = true;
    computeOffset();
    updatePreview();
}

void Offset2dSubModeManager::updateOption(int64_t optionId) {
    // Ids 44 and 45 select corner types 3 and 2, and every other id selects 1. The number goes
    // straight to offsetPlanarWire.
    cornerType = optionId == 44 ? 3 : optionId == 45 ? 2 : 1;
    computeOffset();
    updatePreview();
}

// --- the arrow -------------------------------------------------------------------------------------

std::optional<double> Offset2dSubModeManager::hitArrow(TouchEvent const& event) const {
    // The test uses the plain arrow mesh whichever variant is drawn, so the hit area doesn't
    // change with hover or drag. gizmoModel is the placement from the last overlay rebuild.
    if (simd::length(anchor.direction) == 0) return std::nullopt;
    return pickGizmoSymbol3D(arrowMesh, gizmoModel, event, event.rayDirection, event.pickTolerance);
}

std::optional<double> Offset2dSubModeManager::dragDistance(TouchEvent const& event) const {
    const double3 o = toWorld({anchor.position.x, anchor.position.y});
    const double3 d = simd::normalize(direction3(workplane.toWorld, anchor.direction));
    const double3 ray = simd::normalize(event.rayDirection);
    // Finds the point on the arrow's line closest to the pointer's ray. When there is none,
    // dragMoved keeps the previous distance and dragBegan starts no drag.
    auto k = nearestPointOnLineFromAnotherLine(o, d, event.rayOrigin, ray);
    if (!k) return std::nullopt;
    const double step = Engine::shared().grid.step / 10.0;
    const double length = simd::distance(o, *k);
    // Snaps to a tenth of the grid step: with a grid of 0.01 the step is 0.001, and a length of
    // 0.0234 becomes 0.023. A zero or non-finite step leaves the length unsnapped instead of
    // dividing by it.
    const double snapped = step > 0 && std::isfinite(step) ? std::round(length / step) * step : length;
    // simd::distance has no sign, so the side is found here. A point 0.0234 behind the anchor
    // gives a dot product of 1 and the result -0.023; at zero length the division is skipped.
    const bool behind = length > 0 && simd::dot((o - *k) / length, d) > 0;
    return (behind ? -snapped : snapped) - dragOffset;
}

void Offset2dSubModeManager::pointerMoved(TouchEvent const& event) {
    if (pickingEnabled) InputSubModeManager::pointerMoved(event);
    // Hover is worked out anew on each move, so it ends as soon as the pointer leaves the arrow.
    arrowHovered = false;
    if (hitArrow(event)) {
        focusedInputId = kDistanceField;
        if (!dragging) arrowHovered = true;
    }
    overlayDirty = true;
    updatePreview();
}

bool Offset2dSubModeManager::dragBegan(TouchEvent const& event) {
    // Must be zeroed before dragDistance runs, since that subtracts it; a value from the last drag
    // would distort the new grip.
    dragOffset = 0;
    dragging = false;
    if (hitArrow(event))
        if (auto d = dragDistance(event)) {
            // Remembers how far the grip lies from the current distance so the arrow doesn't jump.
            // Gripped at 0.014 with distance 0.010, the offset is 0.004, and moving to 0.020 then
            // gives 0.016.
            dragOffset = *d - distance;
            dragging = true;
            focusedInputId = kDistanceField;
        }
    return dragging;
}

bool Offset2dSubModeManager::dragMoved(TouchEvent const& event) {
    if (!dragging) return false;
    if (auto d = dragDistance(event)) setDistance(kDistanceField, *d);
    computeOffset();
    overlayDirty = true;
    updatePreview();
    return true;
}

bool Offset2dSubModeManager::dragEnded(TouchEvent const&) {
    if (!dragging) return false;
    // The distance and curves from the last move stand; only the arrow's look changes.
    dragging = false;
    overlayDirty = true;
    updatePreview();
    return true;
}

void Offset2dSubModeManager::pointerClick(TouchEvent const& event) {
    // dragBegan serves as the hit test and also focuses the distance field. The drag it starts is
    // ended at once, and the click goes no further, so clicking the arrow doesn't alter the
    // selection.
    if (dragBegan(event)) {
        dragging = false;
        overlayDirty = true;
        updatePreview();
        return;
    }
    if (labelPosition && isNearRay(event, *labelPosition)) {
        bridge().showKeypad(kDistanceField);
        return;
    }
    InputSubModeManager::pointerClick(event);
}

// --- confirming and cancelling ------------------------------------------------------------------------

void Offset2dSubModeManager::confirm() {
    if (auto tool = owner.lock()) tool->clearManipulators();
    // A distance this close to zero, in either direction, counts as no offset, so no undo step is
    // recorded.
    if (std::abs(distance) < kSketchSamePoint) {
        results.clear();
        bridge().setUIMessage(std::nullopt, std::nullopt);
        bridge().setUIErrorMessage(std::nullopt);
        return;
    }
    // Only a positive distance has its collinear pieces joined; a negative one commits the curves
    // as computed. Either way curves is a separate vector, unaffected by the clearing of results
    // below.
    const auto curves = distance > 0 ? mergeCollinearSegments(results) : results;
    // An offset that gave nothing records no step.
    if (!curves.empty()) updateDatabase(curves);
    results.clear();
    bridge().setUIMessage(std::nullopt, std::nullopt);
    bridge().setUIErrorMessage(std::nullopt);
    // The switch releases this sub-mode: nothing of it is touched afterwards.
    Engine::shared().setSubMode(input_submode::Default);
}

// The next sub-mode is returned to the caller, whereas confirm switches to it itself.
InputSubmode Offset2dSubModeManager::cancel() {
    if (auto tool = owner.lock()) tool->clearManipulators();
    clearHighlight();
    clearToolSelection();
    results.clear();
    bridge().setUIMessage(std::nullopt, std::nullopt);
    bridge().setUIErrorMessage(std::nullopt);
    return input_submode::Default;
}

void Offset2dSubModeManager::updateDatabase(std::vector<std::shared_ptr<Geometry2D>> const& curves) const {
    auto& engine = Engine::shared();
    if (!sketch || !engine.undoManager) return;
    // Ids are assigned once, outside the closures. Both share the same curves, so the undo closure
    // can remove by id exactly what the other one added, however often the step is repeated.
    auto added = sketch->assignIds(curves);
    auto target = sketch;
    // The recorded step can outlive this sub-mode, so the closures don't capture this. They own
    // the sketch but hold the input manager weakly, so the undo history doesn't keep it alive.
    std::weak_ptr<InputManager> tool = owner;
    engine.undoManager->addUndoOperation(
        [target, tool, added](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            for (auto const& curve : added) target->addGeometry(curve);
            finishSketchCommand(*document, target, tool);
        },
        [target, tool, added](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            for (auto const& curve : added) target->removeGeometry(curve->zephanId);
            finishSketchCommand(*document, target, tool);
        });
}

}  // namespace zp
