// The default sub-mode: click selection with measurements, the construction
// toggle, erasing, and drags that edit curves, confirmed or cancelled as a whole.
#include "engine/sketch/defaultsubmodemanager.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/localization.h"
#include "engine/sketch/sketchcommandsupport.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/element.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <map>

namespace zp {

namespace {

// Turns clicks and drags on a sketch into selections, measurements and undoable edits. A drag
// passes through dragBegan, which stores snapshots of the affected curves in editedCurves, then
// dragMoved, which rebuilds editedPreviews from those snapshots, then dragEnded, which calls
// confirm unless value fields are open. While a drag runs, the originals are hidden in the sketch,
// except when old shapes are to be kept as copies. Confirm hands the previews to the sketch inside
// a pair of undo closures, while cancel drops them and shows the hidden curves again.
Bridge& bridge() { return *Engine::shared().bridge; }

// Circles, arcs and ellipses count as round, which copyAllowed treats differently from other
// curves. A null curve is not round, since each cast of it gives null.
bool isRound(std::shared_ptr<Geometry2D> const& curve) {
    return std::dynamic_pointer_cast<Circle2D>(curve) || std::dynamic_pointer_cast<Arc2D>(curve) ||
           std::dynamic_pointer_cast<Ellipse2D>(curve);
}

// This sub-mode also picks regions and the base, so a selected id need not be a curve. Measuring
// and dragging filter the selection with this test first.
bool isSketchCurveId(ZephanId const& id) { return id.type == uint8_t(ZephanId::Type::SketchGeometry); }

// A copy that keeps the curve's identity and flags.
std::shared_ptr<Geometry2D> identicalCopy(std::shared_ptr<Geometry2D> const& curve) {
    auto copy = curve->clone();
    // The drag code matches snapshots, picks and curves by zephanId, and confirm passes such
    // copies to updateGeometry. The id is therefore carried over explicitly and not left to clone.
    copy->zephanId = curve->zephanId;
    return copy;
}

}  // namespace

DefaultSubModeManager::DefaultSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch)
    : InputSubModeManager(std::move(owner), std::move(sketch), sketch_pick::Curves | sketch_pick::Regions |
                                                                   sketch_pick::Base) {}

DefaultSubModeManager::~DefaultSubModeManager() = default;

void DefaultSubModeManager::viewDidChange() { redraw(); }

void DefaultSubModeManager::setConstructionOption(bool enabled, bool active) {
    bridge().setOptionIconEnabled(kConstructionOption, enabled);
    bridge().setOptionIconActive(kConstructionOption, active);
}

void DefaultSubModeManager::showOptions() {
    bridge().highlightElements({});
    bridge().showOptionsIcons(
        {OptionIcon{Localization::localized("Construction"), "sketch-construction-toogle", kConstructionOption}});
    // The toggle starts disabled and inactive; pointerClick enables it once something is selected.
    setConstructionOption(false, false);
}

// --- selection and measurement ------------------------------------------------------------

void DefaultSubModeManager::pointerClick(TouchEvent const& event) {
    // A finger does not hover before it touches, so the move is handled first at the same place
    // and the click then works with an up-to-date hover state.
    if (event.source == TouchEvent::Source::Touch) pointerMoved(event);
    InputSubModeManager::pointerClick(event);
    const auto ids = selectedIds();
    // A click that leaves nothing selected clears the measurement and disables the toggle, so
    // neither refers to a selection that is gone.
    if (ids.empty()) {
        bridge().setGeometryInfo(std::nullopt);
        setConstructionOption(false, false);
        return;
    }
    bridge().setOptionIconEnabled(kConstructionOption, true);
    showMeasurement();
    // The icon shows the flag of the first selected curve, the same one updateOption reads to
    // decide the new flag, so a mixed selection switches away from what the icon shows.
    if (auto first = sketch->geometryWithId(ids.front()))
        bridge().setOptionIconActive(kConstructionOption, first->isConstruction);
}

void DefaultSubModeManager::showMeasurement() {
    const auto ids = selectedIds();
    std::optional<GeometryInfo> info;
    // One curve is measured alone and two curves against each other. With three or more ids, or
    // with a region or base among them, info stays empty and the info bar is cleared.
    if (ids.size() == 1 && isSketchCurveId(ids[0]))
        info = sketch->measureCurve(ids[0]);
    else if (ids.size() == 2 && isSketchCurveId(ids[0]) && isSketchCurveId(ids[1]))
        info = sketch->measureCurves(ids[0], ids[1]);
    bridge().setGeometryInfo(info);
}

// --- construction flag and erasing -----------------------------------------------------------

void DefaultSubModeManager::updateOption(int64_t optionId) {
    if (optionId != kConstructionOption || !sketch) return;
    const auto ids = selectedIds();
    if (ids.empty()) return;
    auto first = sketch->geometryWithId(ids.front());
    if (!first) return;
    // The first curve decides for the whole selection. With flags true, false, true the new flag
    // is false for all three, so a mixed selection becomes uniform and is not inverted curve by
    // curve.
    const bool flag = !first->isConstruction;
    // The old flag is recorded for each curve, because undo must restore a mixed selection
    // exactly. Ids without a curve are left out, and an id that occurs twice gives one entry since
    // emplace keeps the first.
    std::map<std::shared_ptr<Geometry2D>, bool> recorded;
    for (ZephanId const& id : ids)
        if (auto curve = sketch->geometryWithId(id)) recorded.emplace(curve, curve->isConstruction);
    auto& engine = Engine::shared();
    if (!engine.undoManager) return;
    // Both closures hold the sketch itself, so undo and redo still act after a sub-mode change.
    auto target = sketch;
    std::weak_ptr<InputManager> tool = owner;
    auto apply = [target, tool](std::map<std::shared_ptr<Geometry2D>, bool> const& flags, Database& document) {
        // All curves are taken out before the first one is changed and put back. Redo and undo
        // share this path and differ just in the map of flags they pass.
        for (auto const& [curve, construction] : flags) target->removeGeometry(curve->zephanId);
        for (auto const& [curve, construction] : flags) {
            curve->isConstruction = construction;
            target->addGeometry(curve);
        }
        finishSketchCommand(document, target, tool);
    };
    std::map<std::shared_ptr<Geometry2D>, bool> toggled;
    for (auto const& [curve, old] : recorded) toggled.emplace(curve, flag);
    engine.undoManager->addUndoOperation(
        [apply, toggled](std::shared_ptr<Database> const& document) { apply(toggled, *document); },
        [apply, recorded](std::shared_ptr<Database> const& document) { apply(recorded, *document); });
}

void DefaultSubModeManager::eraseSelection() {
    setConstructionOption(false, false);
    if (!sketch) return;
    // The selection is expanded before the operation is built, so the closures hold fixed ids and
    // curves and do not depend on what is selected when they run. The ids serve the removal, the
    // curves serve the undo.
    const ExpandedIds erased = expandIds(*sketch, selectedIds());
    auto& engine = Engine::shared();
    if (erased.ids.empty() || !engine.undoManager) return;
    auto target = sketch;
    std::weak_ptr<InputManager> tool = owner;
    engine.undoManager->addUndoOperation(
        [target, tool, ids = erased.ids](std::shared_ptr<Database> const& document) {
            // Undo or redo may run while the sketch is hidden, so it is made visible for the
            // change to be seen.
            target->visibility = Element::Visible;
            for (ZephanId const& id : ids) target->removeGeometry(id);
            finishSketchCommand(*document, target, tool);
        },
        [target, tool, curves = erased.curves](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            for (auto const& curve : curves) target->addGeometry(curve);
            finishSketchCommand(*document, target, tool);
        });
}

// --- drags -------------------------------------------------------------------------------------

std::optional<double2> DefaultSubModeManager::pressPoint(TouchEvent const& event) const {
    auto hit = planeHit(event);
    // A pointer ray that misses the sketch plane has no press point. The caller then keeps its
    // former dragStart.
    if (!hit) return std::nullopt;
    return gridSnapped(*hit);
}

bool DefaultSubModeManager::copyAllowed() const {
    // Without hovered picks a key point is being dragged, and copies are kept just when all the
    // curves meeting there are round.
    if (hoveredPicks.empty()) {
        if (!dragKeyPoint) return false;
        return std::all_of(editedCurves.begin(), editedCurves.end(), isRound);
    }
    // For a drag by the curve itself, several curves can be copied together. A single curve can be
    // copied unless it is round: a segment qualifies, a circle does not.
    if (editedCurves.size() != 1) return true;
    return !isRound(*editedCurves.begin());
}

void DefaultSubModeManager::rememberKeyPointSnap(SketchSnap const& snapped) {
    if (snapped.kind != SketchSnap::KeyPoint) return;
    // The same point on the same curve is stored once, however many moves snap to it. Two curves
    // that share an end give two entries, because their ids differ.
    const bool known = std::any_of(rememberedKeyPoints.begin(), rememberedKeyPoints.end(), [&](SketchSnap const& k) {
        return k.kind == SketchSnap::KeyPoint && k.curveId == snapped.curveId &&
               simd::distance(k.point, snapped.point) < kSketchSamePoint;
    });
    if (!known) rememberedKeyPoints.push_back(snapped);
}

bool DefaultSubModeManager::dragBegan(TouchEvent const& event) {
    if (event.source == TouchEvent::Source::Touch) pointerClick(event);
    if (!sketch) return false;
    bridge().setGeometryInfo(std::nullopt);
    rememberedKeyPoints.clear();
    copyOnConfirm = false;
    if (auto press = pressPoint(event)) dragStart = *press;
    // A hovered key point takes precedence over the press point, so the drag is measured from the
    // exact point and not from where the pointer happened to go down near it.
    if (hoveredKeyPoint) dragStart = hoveredKeyPoint->point;

    std::vector<ZephanId> dragged;
    if (dragKeyPoint) {
        if (auto snapped = snapPoint(event)) {
            points.setLivePoint(snapped->point);
            snap = snapped;
        }
        // Curves are joined only by having key points in the same place, so every curve with a key
        // point there is collected. Dragging the common end of two segments thus edits both, and
        // they stay connected.
        for (SketchKeyPoint const& entry : sketch->keyPoints)
            if (simd::distance(entry.keyPoint.point, dragKeyPoint->point) < kSketchSamePoint)
                dragged.push_back(entry.geometryId);
    } else if (!hoveredPicks.empty()) {
        for (ZephanId const& id : selectedIds())
            if (isSketchCurveId(id)) dragged.push_back(id);
        // The curve under the pointer is added even when it is not selected. It may then be listed
        // twice, which the search by id below absorbs.
        for (auto const& pick : hoveredPicks) dragged.push_back(pick.zephanId);
    }
    for (ZephanId const& id : dragged) {
        auto curve = sketch->geometryWithId(id);
        if (!curve) continue;
        const bool known = std::any_of(editedCurves.begin(), editedCurves.end(),
                                       [&](auto const& snapshot) { return snapshot->zephanId == curve->zephanId; });
        // A curve that already has a snapshot keeps the first one. When value fields hold an edit
        // open after a drag, a second drag still starts from the shape before the first, and undo
        // returns to that shape.
        if (!known) editedCurves.insert(identicalCopy(curve));
    }
    if (editedCurves.empty()) return false;

    if (event.modifiers == TouchEvent::Option) copyOnConfirm = copyAllowed();
    // With copies wanted the originals stay visible, since a curve will remain in the old place.
    // Otherwise they are hidden so that only the preview shows.
    if (!copyOnConfirm) {
        auto target = sketch;
        std::weak_ptr<InputManager> tool = owner;
        // The closure captures dragged and target by reference, so it must have finished before
        // this method returns.
        Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) {
            for (ZephanId const& id : dragged) target->hideGeometry(id);
            target->generateVertexBuffers(false);
            document->rebuildGPUVertexBuffer();
            refreshSketchToolPreview(*document, sketchTool());
        });
    }
    return true;
}

bool DefaultSubModeManager::dragMoved(TouchEvent const& event) {
    if (editedCurves.empty()) return false;
    // The previews are dropped before snapping. If the pointer finds no point they stay empty, and
    // a release there makes confirm show the originals again without recording an edit.
    editedPreviews.clear();
    auto snapped = snapPoint(event);
    if (!snapped) return false;
    const double2 p = snapped->point;
    const bool single = editedCurves.size() == 1;
    if (dragKeyPoint) {
        points.setLivePoint(p);
        snap = snapped;
        rememberKeyPointSnap(*snapped);
        // Each move starts again from the untouched snapshots and not from the last preview, so
        // the moves do not add up.
        for (auto const& original : editedCurves)
            if (auto edited = editCurve(original, p, single, std::nullopt)) editedPreviews.insert(edited);
    } else if (editedCurves.size() < 2) {
        // Just one curve is left here, as the empty case returned above. Its first matching pick
        // goes to editCurve to tell where the curve was grabbed; without a matching pick there is
        // no preview.
        for (auto const& original : editedCurves)
            for (auto const& pick : hoveredPicks)
                if (pick.zephanId == original->zephanId) {
                    if (auto edited = editCurve(original, p, single, pick)) editedPreviews.insert(edited);
                    break;
                }
    } else {
        snap = snapped;
        rememberKeyPointSnap(*snapped);
        double4x4 move = double4x4::identity();
        // The last column holds the translation. With dragStart (10, 5) and p (13, 9) it is (3, 4,
        // 0, 1), which takes a point (1, 1) to (4, 5). All the curves get the same matrix, so
        // their relative positions are kept.
        move[3] = double4(p.x - dragStart.x, p.y - dragStart.y, 0, 1);
        for (auto const& original : editedCurves) {
            auto moved = identicalCopy(original);
            moved->transform(move);
            editedPreviews.insert(moved);
        }
    }
    redraw();
    return true;
}

bool DefaultSubModeManager::dragEnded(TouchEvent const&) {
    snap.reset();
    // While value fields are shown the edit stays open after the release, so that sizes can still
    // be typed. Snapshots and previews remain until confirm or cancel.
    if (valuesShown) return false;
    confirm();
    return true;
}

// --- confirming and cancelling -------------------------------------------------------------------

void DefaultSubModeManager::confirm() {
    // The sets are copied into vectors first, because the closures need their contents after the
    // members are cleared below.
    std::vector<std::shared_ptr<Geometry2D>> snapshots(editedCurves.begin(), editedCurves.end());
    std::vector<std::shared_ptr<Geometry2D>> results(editedPreviews.begin(), editedPreviews.end());
    auto& engine = Engine::shared();
    if (!snapshots.empty() && sketch) {
        if (!results.empty() && engine.undoManager) {
            std::vector<std::shared_ptr<Geometry2D>> copies;
            // The copy takes the old shape under an id from assignId, while the dragged curve
            // keeps its own id and takes the new shape. The ids are assigned once, outside the
            // closures, so undo can remove what redo added.
            if (copyOnConfirm)
                for (auto const& snapshot : snapshots) copies.push_back(sketch->assignId(snapshot->clone()));
            auto target = sketch;
            std::weak_ptr<InputManager> tool = owner;
            // Each run stores fresh copies: the sketch may keep the object it is given.
            auto shapeAll = [target](std::vector<std::shared_ptr<Geometry2D>> const& shapes) {
                for (auto const& shape : shapes) target->updateGeometry(identicalCopy(shape));
            };
            engine.undoManager->addUndoOperation(
                [target, tool, copies, results, shapeAll](std::shared_ptr<Database> const& document) {
                    target->visibility = Element::Visible;
                    for (auto const& copy : copies) target->addGeometry(identicalCopy(copy));
                    shapeAll(results);
                    finishSketchCommand(*document, target, tool);
                },
                [target, tool, copies, snapshots, shapeAll](std::shared_ptr<Database> const& document) {
                    target->visibility = Element::Visible;
                    for (auto const& copy : copies) target->removeGeometry(copy->zephanId);
                    shapeAll(snapshots);
                    finishSketchCommand(*document, target, tool);
                });
        } else {
            // Nothing was changed, so the curves that dragBegan hid only have to be shown again.
            showHiddenSketchCurves(sketch);
        }
    }
    // The key point must go before refreshValueFields, which returns at once while one is set. The
    // points are cleared before it too, so the fields follow the ended edit.
    dragKeyPoint.reset();
    hoveredPicks.clear();
    editedCurves.clear();
    editedPreviews.clear();
    points.clear();
    hoveredKeyPoint.reset();
    bridge().setGeometryInfo(std::nullopt);
    refreshValueFields();
    clearToolSelection();
    // This comes last because refreshValueFields turns picking off when there is a generator.
    pickingEnabled = true;
}

InputSubmode DefaultSubModeManager::cancel() {
    bridge().setGeometryInfo(std::nullopt);
    // With no edit open the result is 0, otherwise it is the default sub-mode. The shapes in the
    // sketch were not replaced during the drag, so showing them again is enough.
    if (editedCurves.empty() && editedPreviews.empty()) return 0;
    points.clear();
    dragKeyPoint.reset();
    hoveredPicks.clear();
    pickingEnabled = true;
    showHiddenSketchCurves(sketch);
    editedCurves.clear();
    editedPreviews.clear();
    refreshValueFields();
    return input_submode::Default;
}

// --- value fields ------------------------------------------------------------------------------------

void DefaultSubModeManager::refreshValueFields() {
    // Key point drags have no value fields, and neither does an edit without a generator.
    if (dragKeyPoint || !editGenerator) return;
    pickingEnabled = false;
    valuesShown = false;
    const auto fields = editGenerator->valueFields(points);
    // The panel is rebuilt only when the number of fields changes. A refresh during a drag then
    // just updates the values and leaves the panel and its focus alone. With no fields an empty
    // panel with id 0 is sent.
    if (fields.size() != shownFieldCount) {
        InputPanel panel;
        for (SketchValueField const& f : fields) panel.fields.push_back({f.label, f.formatterType, f.uniqueInputId});
        panel.uniqueID = fields.empty() ? 0 : makeUniqueId();
        bridge().showInputPanel(panel);
        shownFieldCount = fields.size();
        if (!fields.empty()) bridge().setFocusToUniqueInput(fields.front().uniqueInputId);
    }
    for (SketchValueField const& f : fields) bridge().setValueToUniqueInput(f.uniqueInputId, f.value);
    valuesShown = !fields.empty();
}

}  // namespace zp
