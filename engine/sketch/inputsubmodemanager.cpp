// The sub-mode base: click selection, hover, the four keys, highlight and tool
// selection helpers, key point symbols and the composition of the preview.
#include "engine/sketch/inputsubmodemanager.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchelementgenerator.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

// Turns pointer and key input into selection, highlight and preview for the sketch sub-modes.
// Picks under the pointer feed the highlight kept here and the selection, which lives in the tool
// and is reached through a weak owner. Hover also records key points and curves as shared state,
// and redraw then composes the whole temporary drawable from that state. Derived sub-modes change
// parts of this by overriding the virtual slots, several of which do nothing here.
Bridge& bridge() { return *Engine::shared().bridge; }

float3 toFloat(double3 p) { return simd::convert<float>(p); }

}  // namespace

InputSubModeManager::InputSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch,
                                         uint16_t pickMask)
    : owner(std::move(owner)), pickMask(pickMask), sketch(std::move(sketch)) {
    // The parameter of the same name has been moved from by now, so the member must be read
    // through this. The plane is copied; without one the world's XY plane at the origin serves.
    if (this->sketch && this->sketch->workplane)
        workplane = *this->sketch->workplane;
    else
        workplane = Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
}

InputSubModeManager::~InputSubModeManager() = default;

// The point gets z = 0 to lie in the plane and w = 1 so that the plane's origin is added.
double3 InputSubModeManager::toWorld(double2 p) const { return (workplane.toWorld * double4(p.x, p.y, 0, 1)).xyz(); }

// The local z is dropped, so a point off the plane is not rejected but takes the place given by
// its local x and y.
double2 InputSubModeManager::toPlane(double3 p) const {
    const double4 local = workplane.toLocal * double4(p, 1);
    return {local.x, local.y};
}

// --- default slots --------------------------------------------------------------------------

InputSubmode InputSubModeManager::setSubMode(InputSubmode code) { return code; }
void InputSubModeManager::viewDidChange() {}
InputSubmode InputSubModeManager::cancel() { return 0; }
void InputSubModeManager::pointerDoubleClick(TouchEvent const&) {}
bool InputSubModeManager::dragBegan(TouchEvent const&) { return false; }
bool InputSubModeManager::dragMoved(TouchEvent const&) { return false; }
bool InputSubModeManager::dragEnded(TouchEvent const&) { return false; }
void InputSubModeManager::showOptions() {}
void InputSubModeManager::updateOption(int64_t) {}
std::shared_ptr<AtomicDrawableGeometry> InputSubModeManager::overlayDrawable() { return overlay; }

// This is also where a click on empty space ends up, so overriding it changes what such a click
// does.
void InputSubModeManager::confirm() {
    clearHighlight();
    clearToolSelection();
}

// --- click, hover, keys ------------------------------------------------------------------------

void InputSubModeManager::pointerClick(TouchEvent const& event) {
    if (!pickingEnabled) return confirm();
    // Value labels are tested before the curves, so a label drawn over a curve takes the click.
    // The selection then stays as it is, and the keypad opens for that field.
    if (auto label = valueLabelAt(event)) {
        bridge().setPositionToUniqueInput(label->first, label->second);
        bridge().showKeypad(label->first);
        return;
    }
    const auto picks = pickSketch(event);
    if (picks.empty()) return confirm();
    lastPickPoint = picks.front().point;
    std::vector<ZephanId> ids;
    for (auto const& pick : picks) ids.push_back(pick.zephanId);
    if (ids.empty()) return confirm();
    if ((event.modifiers & TouchEvent::Shift) || additiveSelection)
        toggleToolSelection(ids);
    else
        replaceToolSelection(ids);
}

void InputSubModeManager::pointerMoved(TouchEvent const& event) {
    const auto picks = pickSketch(event);
    std::vector<ZephanId> ids;
    for (auto const& pick : picks) ids.push_back(pick.zephanId);
    setHighlight(ids);

    hoveredKeyPoint.reset();
    if (auto found = hoveredKeyPointAt(event)) {
        hoveredKeyPoint = found->keyPoint;
        // A key point becomes the drag candidate only while nothing is selected; moving off the
        // key points drops it.
        if (selectedIds().empty()) dragKeyPoint = found->keyPoint;
    } else {
        dragKeyPoint.reset();
    }
    // While curves are being edited, the hovered picks must stay as they were, and no redraw is
    // made from here.
    if (!editedCurves.empty()) return;
    hoveredPicks.clear();
    // A key point takes precedence over the curves beneath it: with one set, the list stays empty.
    // Otherwise only sketch curves enter it, not regions, faces or edges.
    if (!dragKeyPoint)
        for (auto const& pick : picks)
            if (pick.zephanId.type == uint8_t(ZephanId::Type::SketchGeometry)) hoveredPicks.push_back(pick);
    redraw();
}

InputSubmode InputSubModeManager::keyPressed(InputKey key, InputSubmode submode) {
    switch (key) {
    case InputKey::Escape: {
        clearHighlight();
        clearToolSelection();
        // The next code is kept in a local variable because it is still needed for the return
        // value after the switch.
        const InputSubmode next = cancel();
        // The switch may release this sub-mode: nothing of it is touched afterwards.
        Engine::shared().setSubMode(next);
        return next;
    }
    case InputKey::Delete:
        // Erasing comes first because it reads the tool's selection; clearing that beforehand
        // would leave nothing to erase.
        eraseSelection();
        clearHighlight();
        clearToolSelection();
        return submode;
    case InputKey::Return:
        // confirm is virtual, so a sub-mode can finish its own work here. Highlight and selection
        // are cleared afterwards whatever the override does.
        confirm();
        clearHighlight();
        clearToolSelection();
        Engine::shared().setSubMode(input_submode::Default);
        return input_submode::Default;
    default:
        return submode;
    }
}

// --- highlight and tool selection ------------------------------------------------------------------

void InputSubModeManager::clearHighlight() {
    highlightedIds.clear();
    bridge().highlightElements(highlightedIds);
}

// Replaces the highlight, dropping ids without a type, the no-entity id and repeats while keeping
// the order. The bridge is told even when nothing remains, which is how an old highlight
// disappears.
void InputSubModeManager::setHighlight(std::vector<ZephanId> const& ids) {
    highlightedIds.clear();
    for (ZephanId const& id : ids) {
        if (id.type == 0 || id == kSketchNoEntity) continue;
        if (std::find(highlightedIds.begin(), highlightedIds.end(), id) != highlightedIds.end()) continue;
        highlightedIds.push_back(id);
    }
    bridge().highlightElements(highlightedIds);
}

// The no-entity id leaves the highlight alone, whereas a zero id clears it. Calls that would
// change nothing return early, so a pointer resting on one curve does not notify the bridge again
// and again.
void InputSubModeManager::setHoverHighlight(ZephanId const& id) {
    if (id == kSketchNoEntity) return;
    if (id.isZero() && highlightedIds.empty()) return;
    if (!highlightedIds.empty() && highlightedIds.front() == id) return;
    highlightedIds.clear();
    if (id.type != 0) highlightedIds.push_back(id);
    bridge().highlightElements(highlightedIds);
}

// Yields null when the owner is gone or is another kind of input manager. The selection helpers
// then do nothing, and selectedIds returns an empty list.
std::shared_ptr<SketchInputManager> InputSubModeManager::sketchTool() const {
    return std::dynamic_pointer_cast<SketchInputManager>(owner.lock());
}

void InputSubModeManager::clearToolSelection() {
    if (auto tool = sketchTool()) tool->clearSelection();
}

void InputSubModeManager::replaceToolSelection(std::vector<ZephanId> const& ids) {
    if (auto tool = sketchTool()) tool->setSelection(ids);
}

void InputSubModeManager::toggleToolSelection(std::vector<ZephanId> const& ids) {
    if (auto tool = sketchTool()) tool->toggleSelection(ids);
}

std::vector<ZephanId> InputSubModeManager::selectedIds() const {
    if (auto tool = sketchTool()) return tool->selectedIds();
    return {};
}

void InputSubModeManager::setAdditiveSelection(bool additive) {
    // Geometry info is reset only on switching to additive selection; switching back does not
    // touch it.
    if (additive) bridge().setGeometryInfo(std::nullopt);
    additiveSelection = additive;
}

// --- symbols and ray tests --------------------------------------------------------------------------

std::vector<MeshSymbolVertex> InputSubModeManager::keyPointSymbols(std::optional<KeyPoint> const& hovered) const {
    auto tool = sketchTool();
    if (!tool) return {};
    auto symbols = tool->keyPointSymbols();
    if (!hovered || !sketch) return symbols;
    const float2 target = simd::convert<float>(hovered->point);
    // Symbols follow the sketch's key point list one to one for the kinds that get one.
    std::size_t i = 0;
    for (SketchKeyPoint const& entry : sketch->keyPoints) {
        // Skipped entries must not advance i, or the sprites would shift. With kinds 0, 5 and 2,
        // the third entry belongs to symbols[1].
        if (int32_t(entry.keyPoint.kind) > 3) continue;
        if (i >= symbols.size()) break;
        // Both points are narrowed to float in the same way, so equal points compare at distance
        // zero. There is no break, so all symbols lying on that spot change.
        if (simd::distance(simd::convert<float>(entry.keyPoint.point), target) <= 1e-8f) symbols[i].symbol = 3;
        ++i;
    }
    return symbols;
}

std::optional<SketchKeyPoint> InputSubModeManager::hoveredKeyPointAt(TouchEvent const& event) const {
    if (!sketch) return std::nullopt;
    auto near = keyPointsNearRay(event, sketch->keyPoints);
    if (near.empty()) return std::nullopt;
    return near.front();
}

bool InputSubModeManager::isNearRay(TouchEvent const& event, double3 worldPoint) const {
    return distanceToRay(event, worldPoint) <= 3.0 * toleranceAt(event, worldPoint);
}

float4x4 InputSubModeManager::gizmoMatrix(Workplane const& handle) const {
    // Scaling by world units per pixel cancels the zoom. At 0.15 units per pixel s is 0.02, so 7.5
    // units of the handle's model span 0.15 world units, which is one pixel.
    const double s = double(Engine::shared().worldUnitPerPixel(handle.origin)) / 7.5;
    double4x4 scale = double4x4::identity();
    scale[0].x = scale[1].y = scale[2].z = s;
    // The scale stands on the right and so acts in the handle's own frame, leaving its origin in
    // place.
    return simd::convert<float>(handle.toWorld * scale);
}

// --- the preview ------------------------------------------------------------------------------------------

void InputSubModeManager::redraw() {
    if (!sketch) return;
    const float4x4 W = simd::convert<float>(workplane.toWorld);
    auto const& settings = Engine::shared().configuration;
    auto symbols = keyPointSymbols(hoveredKeyPoint);
    std::vector<DrawablePolyline> polylines;
    std::shared_ptr<AtomicDrawableGeometry> dimensions;

    // Previews of edited curves and the selection's dimensions exclude each other: while curves
    // are moving, only the former are drawn.
    if (!editedPreviews.empty()) {
        // The moved curves are drawn without their dimensions: no label takes a click.
        labelBounds.clear();
        for (auto const& curve : editedPreviews) {
            auto flattened = curve->transformedFlatten3Df(W);
            if (flattened) {
                std::vector<float3> vertices;
                for (float4 const& p : *flattened) vertices.push_back(p.xyz());
                const bool construction = curve->isConstruction;
                polylines.emplace_back(kSketchNoEntity,
                                       construction ? settings.sketchConstructionLineColor : settings.sketchColor,
                                       settings.lineWidth, construction ? 1 : 0, vertices);
            }
            if (auto keys = curve->keyPoints())
                for (KeyPoint const& k : *keys) {
                    int16_t sprite = k.kind == KeyPoint::Kind::MidPoint ? 6 : 5;
                    // The dragged key point's sprite overrides the midpoint and ordinary ones, and
                    // matching is by distance because the preview's points are computed anew.
                    if (dragKeyPoint && simd::distance(dragKeyPoint->point, k.point) < kSketchSamePoint) sprite = 3;
                    symbols.push_back({toFloat(toWorld(k.point)), sprite});
                }
        }
    } else {
        dimensions = selectionPreview();
    }

    // Only these two snap kinds draw guides, up to two lines from the snapped point to whichever
    // guide origins are set.
    if (snap && (snap->kind == SketchSnap::Intersection || snap->kind == SketchSnap::Alignment)) {
        for (auto const& from : {snap->guideFrom, snap->secondGuideFrom})
            if (from)
                polylines.emplace_back(kSketchNoEntity, settings.sketchConstructionLineColor, 1.0f, 1,
                                       std::vector<float3>{toFloat(toWorld(snap->point)), toFloat(toWorld(*from))});
    }

    auto database = Engine::shared().database;
    if (!database) return;
    auto overlayNow = overlayDrawable();
    database->perform([&](std::shared_ptr<Database> const& document) {
        {
            // The mutex covers just the refill; the inner block releases it before the buffer is
            // rebuilt.
            std::lock_guard lock(document->temporaryDrawables->mutex);
            DrawableGeometry& into = *document->temporaryDrawables->geometry;
            into.clear();
            if (dimensionOverlay) {
                into.append(dimensionOverlay);
                // The dimension overlay is used up by one redraw, so it has to be filled again
                // before the next one that should show it.
                dimensionOverlay->clear();
            }
            into.append(dimensions);
            into.append(symbols);
            into.append(overlayNow);
            into.append(previewFills);
            into.append(polylines);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

// Rebuilds less than redraw does: guides, fills, overlay and the hovered sprite are absent until
// the next redraw. It works on the document passed in because its callers already run inside a
// command. A null tool leaves the drawable empty.
void refreshSketchToolPreview(Database& document, std::shared_ptr<SketchInputManager> const& tool) {
    std::vector<MeshSymbolVertex> symbols;
    std::shared_ptr<AtomicDrawableGeometry> dimensions;
    if (tool) {
        // Symbols and dimensions are gathered before the mutex is taken, so the tool's code does
        // not run under it.
        symbols = tool->keyPointSymbols();
        if (auto sub = tool->currentSubMode) dimensions = sub->selectionPreview();
    }
    {
        std::lock_guard lock(document.temporaryDrawables->mutex);
        DrawableGeometry& into = *document.temporaryDrawables->geometry;
        into.clear();
        into.append(symbols);
        into.append(dimensions);
    }
    document.rebuildGPUTemporaryVertexBuffer();
}

}  // namespace zp
