// Drawing: clicks and drags place snapped points (never snapped back onto the point
// they are sized from), typed values go to the point being placed, and each finished
// shape becomes sketch curves in one undo step, selected afterwards. A drag from the
// end of a free-form curve extends it.
#include "engine/sketch/geometrysubmodemanager.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/polyline2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/localization.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchcurvegenerators.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/sketch/sketchnurbsgenerators.h"
#include "engine/sketch/sketchpolylinegenerator.h"
#include "engine/sketch/sketchrectanglegenerator.h"
#include "engine/sketch/sketchsnap.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

// Collects points from clicks, drags and typed values, lets the current generator turn them into a
// shape, and stores the result in the sketch. Placed points are fixed, while the live point
// follows the pointer. Each input updates the points and then refreshes the fields, the preview
// and the overlay from them. All ways of finishing meet in endCurrentElement, which records the
// undo step and resets the points and drag state, so the next shape starts empty.
Bridge& bridge() { return *Engine::shared().bridge; }

// Points nearer than kSketchSamePoint count as one place. Clicks, drags and the splitting of
// polylines all rely on this to keep out shapes and pieces without extent.
bool same(double2 a, double2 b) { return simd::distance(a, b) < kSketchSamePoint; }

// The pointer is on a point within this share of the pick tolerance (three of its ten points).
constexpr double kOnThePoint = 0.3;

void pushModel(std::shared_ptr<SketchElement> const& sketch) {
    sketch->generateVertexBuffers(false);
    if (auto database = Engine::shared().database)
        database->perform([](std::shared_ptr<Database> const& document) { document->rebuildGPUVertexBuffer(); });
}

}  // namespace

// Codes outside 1 to 7 give null. The method setSubMode then keeps the generator it already has.
std::unique_ptr<SketchElementGenerator> makeSketchGenerator(InputSubmode code) {
    switch (code) {
    case 1: return std::make_unique<SketchPolylineGenerator>(29, 30);
    case 2: return std::make_unique<SketchArcGenerator>(37, 36);
    case 3: return std::make_unique<SketchCircleGenerator>(33);
    case 4: return std::make_unique<SketchRectangleGenerator>(31, 32);
    case 5: return std::make_unique<SketchNurbsGenerator>();
    case 6: return std::make_unique<SketchNurbsCtrlPntsGenerator>();
    case 7: return std::make_unique<SketchEllipseGenerator>(34, 35);
    default: return nullptr;
    }
}

GeometrySubModeManager::GeometrySubModeManager(std::weak_ptr<InputManager> owner,
                                               std::shared_ptr<SketchElement> sketch)
    : InputSubModeManager(std::move(owner), std::move(sketch), sketch_pick::Curves) {}

GeometrySubModeManager::~GeometrySubModeManager() = default;

void GeometrySubModeManager::redraw() { updateOverlay(); }

InputSubmode GeometrySubModeManager::setSubMode(InputSubmode code) {
    bridge().setUIMessage(std::nullopt, std::nullopt);
    bridge().setUIErrorMessage(std::nullopt);
    if (sketch) sketch->visibility = Element::Visible;
    // Key points remembered while drawing in the former sub-mode are dropped, so they do not carry
    // over into the new one.
    rememberedKeyPoints.clear();
    if (auto made = makeSketchGenerator(code)) generator = std::move(made);
    return code;
}

void GeometrySubModeManager::viewDidChange() {
    // The dimension figures are built again for the new view before the overlay that shows them.
    if (generator) generator->updatePreview(points, toWorldMatrix());
    updateOverlay();
}

MeshSymbolVertex GeometrySubModeManager::snapMarkerAt(double2 point, int16_t symbol) const {
    // Symbols are drawn in world space, so the plane point is mapped here and callers can stay in
    // plane coordinates.
    return MeshSymbolVertex{simd::convert<float>(toWorld(point)), symbol};
}

// --- snapping ----------------------------------------------------------------------------------

std::optional<SketchSnap> GeometrySubModeManager::snapAwayFrom(TouchEvent const& event,
                                                              std::optional<double2> from) const {
    auto snapped = snapPoint(event);
    // Without a base point, as for the first click, or when the snap lands elsewhere, the ordinary
    // snap stands.
    if (!snapped || !from || !same(snapped->point, *from)) return snapped;
    // A grid node or a guide within reach of a short move would make a shape of no size.
    const double3 base = toWorld(*from);
    // The snap back is kept only when the pointer is really on the point. With a tolerance of 2
    // the limit is 0.6: at a distance of 0.5 the snap stays, at 1.5 the unsnapped plane point is
    // returned, so a short shape can still be drawn next to its start.
    if (distanceToRay(event, base) <= kOnThePoint * toleranceAt(event, base)) return snapped;
    auto hit = planeHit(event);
    if (!hit) return snapped;
    return SketchSnap{SketchSnap::Free, *hit};
}

// --- clicks ------------------------------------------------------------------------------------

void GeometrySubModeManager::pointerClick(TouchEvent const& event) {
    if (!generator) return;
    // A click on a dimension label opens the keypad for that value and must not place a point as
    // well, so it is tested before any snapping.
    if (auto label = valueLabelAt(event)) {
        bridge().setPositionToUniqueInput(label->first, label->second);
        bridge().showKeypad(label->first);
        return;
    }
    if (auto snapped = snapAwayFrom(event, points.lastPlaced())) {
        // The first point starts a new shape, so the old selection is cleared before it is placed.
        // In the later branches lastPlaced has a value, because at least one point is there.
        if (points.placedCount() == 0) {
            clearToolSelection();
            points.place(snapped->point);
            Engine::shared().setToolMessage(std::nullopt);
        } else if (!same(snapped->point, *points.lastPlaced())) {
            points.place(snapped->point);
            Engine::shared().setToolMessage(std::nullopt);
        } else {
            // Placed, it would be taken for the next point and shift every click after it.
            Engine::shared().setToolMessage(Localization::localized("A point is already placed here"));
        }
    }
    // The live point belonged to the pointer's last position, and the click has now settled the
    // matter. It must not count as a further point when the generator checks whether it has
    // enough.
    points.dropLivePoint();
    generator->updatePreview(points, toWorldMatrix());
    // Shapes with a fixed number of points end themselves here. The fields are refreshed
    // afterwards, when the points may already have been cleared.
    if (generator->hasEnoughPoints(points)) endCurrentElement();
    refreshValueFields();
    updateOverlay();
}

void GeometrySubModeManager::pointerDoubleClick(TouchEvent const&) {
    // This lets the user finish a shape that could go on taking points. If the points do not make
    // a curve, they are simply discarded.
    endCurrentElement();
    updateOverlay();
}

void GeometrySubModeManager::pointerMoved(TouchEvent const& event) {
    // The event is kept because updateOverlay also runs without a pointer event and needs the
    // position to tell whether the pointer is on a label.
    lastPointerEvent = event;
    if (auto snapped = snapAwayFrom(event, points.lastPlaced())) {
        points.setLivePoint(snapped->point);
        snapMarker = snapMarkerAt(snapped->point, 1);
        currentSnap = snapped;
        if (snapped->kind == SketchSnap::KeyPoint) {
            const bool known = std::any_of(rememberedKeyPoints.begin(), rememberedKeyPoints.end(), [&](auto const& k) {
                return k.kind == SketchSnap::KeyPoint && k.curveId == snapped->curveId && same(k.point, snapped->point);
            });
            if (!known) rememberedKeyPoints.push_back(*snapped);
        }
    } else {
        currentSnap.reset();
        // Without a snapped point there is no place for the next point, so the shape falls back to
        // the placed ones.
        points.dropLivePoint();
    }
    refreshValueFields();
    if (generator) generator->updatePreview(points, toWorldMatrix());
    updateOverlay();
}

// --- drags --------------------------------------------------------------------------------------

void GeometrySubModeManager::placeDragPoints(std::optional<SketchSnap> const& snapped) {
    points.clear();
    // Both callers have checked dragStart, which is dereferenced here. It is set only in dragBegan
    // after the generator was tested.
    if (snapped && !same(snapped->point, *dragStart)) {
        auto shape = generator->pointsForDrag(extendedCurve, *dragStart, snapped->point);
        // The last point of the shape becomes the live one and the others are placed: three points
        // give two placed and one live. Writing i + 1 < size keeps an empty result from wrapping
        // round, as size - 1 would.
        for (std::size_t i = 0; i + 1 < shape.size(); ++i) points.place(shape[i]);
        if (!shape.empty()) points.setLivePoint(shape.back());
    } else {
        // Back at the start there is no shape, so a single live point is left and the earlier
        // preview points are gone.
        points.setLivePoint(*dragStart);
    }
}

bool GeometrySubModeManager::dragBegan(TouchEvent const& event) {
    points.clear();
    if (!generator) return false;
    auto snapped = snapPoint(event);
    if (!snapped) return false;
    dragStart = snapped->point;
    extendedCurve.reset();
    if (snapped->kind == SketchSnap::KeyPoint) {
        auto curve = sketch->geometryWithId(snapped->curveId);
        // A curve is extended only when the drag starts on one of its key points and the generator
        // accepts that point as an end. Otherwise the drag draws a separate shape.
        if (curve && generator->touchesCurveEnd(curve, *dragStart)) {
            // The old curve leaves the view and the snapping while its extension is drawn.
            extendedCurve = curve;
            // Whoever hides the curve must bring it back. The method endCurrentElement does so on
            // both its paths: a finished extension replaces the curve, an abandoned one shows it
            // again.
            sketch->hideGeometry(curve->zephanId);
            pushModel(sketch);
        }
    }
    points.setLivePoint(*dragStart);
    snapMarker = snapMarkerAt(*dragStart, 1);
    return true;
}

bool GeometrySubModeManager::dragMoved(TouchEvent const& event) {
    if (!dragStart) return false;
    // The drag is sized from its start, so the start and not the last placed point is what the
    // snap must stay away from.
    auto snapped = snapAwayFrom(event, dragStart);
    placeDragPoints(snapped);
    if (snapped && !same(snapped->point, *dragStart)) {
        setHoverHighlight(snapped->curveId);
        snapMarker = snapMarkerAt(snapped->point, 1);
    } else {
        // An empty id removes the highlight of a curve the pointer has left.
        setHoverHighlight(ZephanId{});
    }
    generator->updatePreview(points, toWorldMatrix());
    refreshValueFields();
    updateOverlay();
    return true;
}

bool GeometrySubModeManager::dragEnded(TouchEvent const& event) {
    if (!dragStart) return false;
    // The points are worked out once more from the release event, because the pointer may have
    // moved since the last drag event.
    placeDragPoints(snapAwayFrom(event, dragStart));
    endCurrentElement();
    snapMarker.reset();
    updateOverlay();
    return true;
}

// --- keys, values, options -------------------------------------------------------------------

void GeometrySubModeManager::showOptions() {
    bridge().showOptionsIcons(
        {OptionIcon{Localization::localized("Construction"), "sketch-construction-toogle", kConstructionOption}});
    bridge().setOptionIconEnabled(kConstructionOption, true);
    bridge().setOptionIconActive(kConstructionOption, construction);
}

InputSubmode GeometrySubModeManager::keyPressed(InputKey key, InputSubmode submode) {
    if (key == InputKey::Delete) {
        // Delete removes the selection but leaves the drawing mode and the points already placed
        // as they are.
        eraseSelection();
        return submode;
    }
    if (key != InputKey::Escape) return submode;
    if (sketch) sketch->visibility = Element::Visible;
    if (points.hasLivePoint) {
        // Typed values are kept by point index, so those of the live point are erased while it is
        // still the last one. After the drop, the last point would be one the user has placed.
        points.eraseLastTypedValues();
        points.dropLivePoint();
    }
    // Escape keeps what was placed. A polyline with three placed points and a live one ends as two
    // segments, without the piece to the pointer.
    endCurrentElement();
    // The switch releases this sub-mode: nothing of it is touched afterwards.
    Engine::shared().setSubMode(input_submode::Default);
    return input_submode::Default;
}

void GeometrySubModeManager::updateValue(int64_t fieldId, double value) {
    // With no shape begun, the field belongs to a dimension of the selection, which the base class
    // handles.
    if (points.placedCount() == 0) return InputSubModeManager::updateValue(fieldId, value);
    if (!generator) return;
    // A length no sketch can hold is refused, and the fields show the values in force again.
    if (auto field = generator->valueField(pointsForFields(), fieldId);
        field && field->formatterType == FormatterType::Length && !(std::abs(value) <= kSketchModelSpace)) {
        Engine::shared().setToolMessage(Localization::localized("Larger than the 20 m model space"));
        refreshValueFields();
        return;
    }
    Engine::shared().setToolMessage(std::nullopt);
    // Typed before the pointer moved from the point just placed: the value is the next point's.
    if (!points.hasLivePoint) points.setLivePoint(*points.lastPlaced());
    // The generator may adjust the value or refuse it. What is stored is the accepted value, not
    // the typed one, so the later moves of the live point respect what the shape really has. A
    // size needs two points, the placed one it starts from and the live one.
    if (auto accepted = generator->setValue(points, fieldId, value); accepted && points.points.size() >= 2)
        points.setTypedValue(fieldId, *accepted);
    if (auto fixed = generator->pointFixedByTypedValues(points)) {
        // Nothing the pointer could add: the value places the point as the click would.
        points.place(*fixed);
        // A typed value can complete the shape just as a click can, so the same test follows the
        // placing.
        if (generator->hasEnoughPoints(points)) endCurrentElement();
    }
    refreshValueFields();
    generator->updatePreview(points, toWorldMatrix());
    updateOverlay();
}

void GeometrySubModeManager::updateOption(int64_t optionId) {
    // The flag applies to the shape in progress too: the overlay changes its style at once, and
    // endCurrentElement gives the curve the flag in force when it is finished.
    if (optionId == kConstructionOption) construction = !construction;
    updateOverlay();
}

// --- value fields and overlay ------------------------------------------------------------------

// Until the pointer moves from the point a click just placed, the next point sits on it:
// its fields are offered at once, so that a value typed before any move has its field.
SketchInputPoints GeometrySubModeManager::pointsForFields() const {
    if (points.hasLivePoint || points.placedCount() == 0) return points;
    // The extra live point is added to a copy. The real points stay without one, so the overlay
    // and the commit do not see a point that the pointer never chose.
    SketchInputPoints withNext = points;
    withNext.setLivePoint(*points.lastPlaced());
    return withNext;
}

void GeometrySubModeManager::refreshValueFields() {
    // Without a generator the list is empty, and the search below then never calls its lambda,
    // which needs one.
    const auto fields = generator ? generator->valueFields(pointsForFields()) : std::vector<SketchValueField>{};
    // The panel is sent again only when the number of fields changes. Positions and values are
    // sent on each refresh, since they follow the pointer.
    if (fields.size() != shownFieldCount) {
        InputPanel panel;
        for (SketchValueField const& f : fields) panel.fields.push_back({f.label, f.formatterType, f.uniqueInputId});
        panel.uniqueID = fields.empty() ? 0 : makeUniqueId();
        bridge().showInputPanel(panel);
        shownFieldCount = fields.size();
        if (!fields.empty()) bridge().setFocusToUniqueInput(fields.front().uniqueInputId);
    }
    // The next value typed goes to the first field still without one.
    const SketchInputPoints shown = pointsForFields();
    auto focused = std::find_if(fields.begin(), fields.end(),
                                [&](SketchValueField const& f) { return !generator->fieldTyped(shown, f.uniqueInputId); });
    // When all the fields have typed values the focus returns to the first. With a length and an
    // angle, typing the length moves the focus to the angle, and typing the angle moves it back to
    // the length.
    if (focused == fields.end()) focused = fields.begin();
    for (auto f = fields.begin(); f != fields.end(); ++f) {
        // The interface places fields at world positions.
        bridge().setPositionToUniqueInput(f->uniqueInputId, simd::convert<float>(toWorld(f->position)));
        bridge().setValueToUniqueInput(f->uniqueInputId, f->value);
        if (f == focused) bridge().setFocusToUniqueInput(f->uniqueInputId);
    }
}

void GeometrySubModeManager::updateOverlay() {
    if (!sketch) return;
    auto const& settings = Engine::shared().configuration;
    const float4x4 W = simd::convert<float>(toWorldMatrix());

    std::shared_ptr<AtomicDrawableGeometry> dimensions;
    bool onLabel = false;
    // The dimensions of the selection are shown until the first point of a shape is placed. After
    // that the shape's own dimensions take over.
    if (points.placedCount() == 0) {
        dimensions = selectionPreview();
        onLabel = dimensions && valueLabelAt(lastPointerEvent).has_value();
    } else {
        // The selection's labels are not drawn while a shape is: they take no clicks.
        labelBounds.clear();
    }

    std::vector<DrawablePolyline> polylines;
    std::vector<MeshSymbolVertex> symbols;
    // While the pointer is on a label, a click would edit the value and place nothing. The guides,
    // the shape and the markers are therefore left out.
    if (!onLabel) {
        // An alignment has a guide from the snapped point to the point it lines up with. An
        // intersection can have a second one, so both optional origins are tried.
        if (currentSnap && (currentSnap->kind == SketchSnap::Alignment || currentSnap->kind == SketchSnap::Intersection))
            for (auto const& from : {currentSnap->guideFrom, currentSnap->secondGuideFrom})
                if (from)
                    polylines.emplace_back(kSketchNoEntity, settings.sketchConstructionLineColor, 1.0f,
                                           DrawablePolyline::Construction,
                                           std::vector<float3>{simd::convert<float>(toWorld(currentSnap->point)),
                                                               simd::convert<float>(toWorld(*from))});
        if (generator)
            if (auto shape = generator->previewPolyline(points))
                if (auto flattened = shape->transformedFlatten3Df(W); flattened && flattened->size() >= 2) {
                    std::vector<float3> vertices;
                    vertices.reserve(flattened->size());
                    for (float4 const& p : *flattened) vertices.push_back(p.xyz());
                    polylines.emplace_back(kSketchNoEntity,
                                           construction ? settings.sketchConstructionLineColor : settings.sketchColor,
                                           settings.lineWidth,
                                           construction ? DrawablePolyline::Construction : DrawablePolyline::Ordinary,
                                           vertices);
                }
        for (SketchKeyPoint const& entry : sketch->keyPoints) {
            const auto kind = entry.keyPoint.kind;
            if (int32_t(kind) > 3) continue;
            symbols.push_back(snapMarkerAt(entry.keyPoint.point, kind == KeyPoint::Kind::MidPoint ? 6 : 5));
        }
        if (snapMarker) symbols.push_back(*snapMarker);
    }

    auto database = Engine::shared().database;
    if (!database) return;
    // This is the preview object itself and not a copy, which is why endCurrentElement takes its
    // mutex before clearing it.
    auto shapeDimensions = generator ? generator->preview : nullptr;
    database->perform([&](std::shared_ptr<Database> const& document) {
        {
            // The lock covers the clearing and all the appends, so another holder of the mutex
            // never finds a half-filled overlay. The inner block releases it before the buffers
            // are rebuilt.
            std::lock_guard lock(document->temporaryDrawables->mutex);
            DrawableGeometry& into = *document->temporaryDrawables->geometry;
            into.clear();
            into.append(shapeDimensions);
            into.append(symbols);
            into.append(polylines);
            into.append(dimensions);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

// --- committing -----------------------------------------------------------------------------------

void GeometrySubModeManager::showHiddenCurves() {
    sketch->showHiddenGeometries();
    pushModel(sketch);
}

bool GeometrySubModeManager::keepTypedShape(bool selectMade) {
    if (!generator || points.placedCount() == 0) return false;
    // Typed values may exist for an index beyond the present points. Only those that belong to an
    // existing point show that the user gave this shape a size.
    const bool typed = std::any_of(points.typedValues.begin(), points.typedValues.end(),
                                   [&](auto const& entry) { return entry.first < points.points.size(); });
    if (!typed) return false;
    // The pointer's place was never confirmed; typed sizes for it were. A shape that is
    // none without it (an ellipse with its first axis typed) is kept as shown.
    if (points.hasLivePoint && !points.typedValues.contains(points.points.size() - 1)) {
        // The shape is tried on a copy without the live point. With points 0 and 1 placed, a size
        // typed for 1 and the pointer at 2, the shape of the first two is kept if it makes a
        // curve; if not, the points stay as they were.
        SketchInputPoints confirmed = points;
        confirmed.dropLivePoint();
        if (generator->makeGeometry(confirmed)) points = std::move(confirmed);
    }
    // This is checked before endCurrentElement, which clears the points even when no curve comes
    // out. On false the caller still finds the shape in progress.
    if (!generator->makeGeometry(points)) return false;
    endCurrentElement(selectMade);
    return true;
}

void GeometrySubModeManager::endCurrentElement(bool selectMade) {
    if (!generator) return;
    auto curve = generator->makeGeometry(points);
    auto& engine = Engine::shared();
    if (curve && engine.undoManager) {
        curve->isConstruction = construction;
        {
            // The finished shape's dimensions are removed under the lock, as the overlay uses the
            // same preview object.
            std::lock_guard lock(generator->preview->mutex);
            generator->preview->geometry->clear();
        }
        std::vector<std::shared_ptr<Geometry2D>> curves;
        if (auto polyline = std::dynamic_pointer_cast<Polyline2D>(curve)) {
            // Each side becomes a segment of its own, with its own id. The points (0, 0), (4, 0),
            // (4, 0), (4, 3) have pieces of length 4, 0 and 3, of which two are kept.
            for (Segment2D const& piece : polyline->getSegments())
                // A typed length of zero would leave a piece without extent.
                if (!same(piece.startPoint, piece.endPoint)) curves.push_back(std::make_shared<Segment2D>(piece));
        } else {
            curves.push_back(curve);
        }
        std::vector<ZephanId> ids;
        // Ids are assigned before the closures are built. A redo then brings the curves back under
        // the same ids, and undo can remove them by id.
        for (auto& c : curves) ids.push_back(sketch->assignId(c)->zephanId);

        auto target = sketch;
        auto extended = extendedCurve;
        // The undo history must not keep the tool alive, so it holds a weak pointer. When the
        // result is not to be selected the pointer is empty from the start, lock gives null, and
        // both closures leave the selection alone.
        std::weak_ptr<InputManager> weakOwner = selectMade ? owner : std::weak_ptr<InputManager>{};
        auto finish = [target](Database& document, std::shared_ptr<SketchInputManager> const& tool) {
            // The sketch's vertices are made first, because the document buffers rebuilt after
            // them draw on the sketch.
            target->generateVertexBuffers(false);
            document.update(target);
            document.rebuildGPUVertexBuffer();
            refreshSketchToolPreview(document, tool);
        };
        auto doIt = [target, curves, ids, extended, weakOwner, finish](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            // The new curve already contains the old one, so the old one is removed and would
            // otherwise lie under its own extension.
            if (extended) target->removeGeometry(extended->zephanId);
            for (auto const& c : curves) target->addGeometry(c);
            target->showHiddenGeometries();
            auto tool = std::dynamic_pointer_cast<SketchInputManager>(weakOwner.lock());
            // The selection is set after the curves were added, so its ids name curves that are in
            // the sketch.
            if (tool) tool->setSelection(ids);
            finish(*document, tool);
        };
        auto undoIt = [target, ids, extended, weakOwner, finish](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            auto tool = std::dynamic_pointer_cast<SketchInputManager>(weakOwner.lock());
            // Undo of an extension puts the old curve back and selects it, so the user is where
            // the drag began.
            if (extended) {
                target->addGeometry(extended);
                if (tool) tool->selection = {extended->zephanId};
            }
            for (ZephanId const& id : ids) {
                target->removeGeometry(id);
                if (tool) tool->selection.erase(id);
            }
            // The extended curve was hidden while its extension was drawn; it is back now.
            target->showHiddenGeometries();
            // The selection was changed directly above, by assignment and by erasing ids, so
            // listeners are told once when it is complete.
            if (tool) tool->notifySelection();
            finish(*document, tool);
        };
        engine.undoManager->addUndoOperation(doIt, undoIt);
    } else if (extendedCurve) {
        // No curve was stored, so the one hidden by dragBegan has to return to the view.
        showHiddenCurves();
    }
    // The reset happens whether or not a curve was made. With dragStart gone, further drag events
    // return false until a new drag begins, and the refresh that follows works with an empty set
    // of points.
    points.clear();
    currentSnap.reset();
    dragStart.reset();
    extendedCurve.reset();
    refreshValueFields();
}

}  // namespace zp
