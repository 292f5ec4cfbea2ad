// Trimming: the hovered piece between crossings, its end markers, and the
// command that leaves the rest of the curve.
#include "engine/sketch/trimsubmodemanager.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/arc2d.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/ellipse2d.h"
#include "engine/geometry2d/nurbs2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/geometry2d/subtraction2d.h"
#include "engine/localization.h"
#include "engine/sketch/sketchcommandsupport.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

namespace zp {

namespace {

// Turns pointer input into the trimming of one sketch curve. A move picks curves under the
// pointer, keeps the first contour piece found there as the hovered piece, and redraws the
// temporary preview with its end markers. A click reads that hovered piece, works out what remains
// of the curve without it, and registers a redo and undo pair that swaps the curve's shape under
// its existing id. If nothing remains, the whole curve is erased instead. Hovering must therefore
// come before clicking, and a touch click runs the move step itself.
Bridge& bridge() { return *Engine::shared().bridge; }

template <class T> std::shared_ptr<T> as(std::shared_ptr<Geometry2D> const& curve) {
    return std::dynamic_pointer_cast<T>(curve);
}

// Gives null for anything but an ellipse or a free-form curve, which remainingPieces answers with
// an empty result.
std::shared_ptr<Nurbs2D> asNurbs(std::shared_ptr<Geometry2D> const& curve) {
    if (auto ellipse = as<Ellipse2D>(curve)) return Nurbs2D::makeNurbs2DFromEllipse2D(ellipse);
    return as<Nurbs2D>(curve);
}

// A copy keeping identity and flags: the sketch may keep the object it is given.
std::shared_ptr<Geometry2D> identicalCopy(std::shared_ptr<Geometry2D> const& curve) {
    auto copy = curve->clone();
    copy->zephanId = curve->zephanId;
    return copy;
}

// Gives the stored curve of shape's id that shape, also when the class changes
// (an ellipse trimmed into a free-form piece, and back on undo).
void reshape(SketchElement& sketch, std::shared_ptr<Geometry2D> const& shape) {
    auto fresh = identicalCopy(shape);
    if (sketch.updateGeometry(fresh)) return;
    // Reached when the stored curve could not take the new shape in place. If no curve with this
    // id can be removed, nothing is added, so a missing curve is not brought back.
    if (!sketch.removeGeometry(fresh->zephanId)) return;
    sketch.addGeometry(fresh);
}

}  // namespace

TrimSubModeManager::TrimSubModeManager(std::weak_ptr<InputManager> owner, std::shared_ptr<SketchElement> sketch)
    : InputSubModeManager(std::move(owner), std::move(sketch), sketch_pick::Base | sketch_pick::Curves) {}

TrimSubModeManager::~TrimSubModeManager() = default;

void TrimSubModeManager::showOptions() {
    bridge().setUIMessage(Localization::localized("Trim"), Localization::localized("Select element to trim"));
}

void TrimSubModeManager::showTrimPreview() {
    auto database = Engine::shared().database;
    if (database)
        database->perform([&](std::shared_ptr<Database> const& document) {
            {
                std::lock_guard lock(document->temporaryDrawables->mutex);
                DrawableGeometry& into = *document->temporaryDrawables->geometry;
                into.clear();
                into.append(keyPointSymbols(std::nullopt));
                into.append(markers);
            }
            document->rebuildGPUTemporaryVertexBuffer();
        });
    // The markers last for one preview: they are emptied once handed over, so a later call shows
    // none unless markPieceEnds has filled them again.
    std::lock_guard lock(markers->mutex);
    markers->geometry->clear();
}

// Flattens the piece into world-space points and marks the first and last of them. The old markers
// go first, so a null piece or an empty flattening leaves none.
void TrimSubModeManager::markPieceEnds(std::shared_ptr<Geometry2D> const& piece) {
    std::lock_guard lock(markers->mutex);
    markers->geometry->clear();
    if (!piece) return;
    auto flat = piece->transformedFlatten3Df(simd::convert<float>(workplane.toWorld));
    if (!flat || flat->empty()) return;
    markers->geometry->append(MeshSymbolVertex{flat->front().xyz(), 3});
    markers->geometry->append(MeshSymbolVertex{flat->back().xyz(), 3});
}

void TrimSubModeManager::pointerMoved(TouchEvent const& event) {
    const auto picks = pickSketch(event);
    {
        std::lock_guard lock(markers->mutex);
        markers->geometry->clear();
    }
    // Reset before the plane is tested, so a pointer that misses the plane or every piece leaves
    // nothing for a click to trim.
    hoveredPiece.reset();
    clearHighlight();
    if (auto point = planeHit(event))
        for (auto const& pick : picks) {
            // Picks are tried in order and the first that yields a piece ends the loop; a pick
            // without one is passed over.
            auto piece = sketch->contourCurveAt(pick.zephanId, event.rayOrigin, *point, event.pickTolerance);
            if (!piece) continue;
            hoveredPiece = piece;
            // A touch has no hover to show.
            if (event.source != TouchEvent::Source::Touch) {
                setHoverHighlight(pick.zephanId);
                markPieceEnds(piece);
            }
            break;
        }
    showTrimPreview();
}

void TrimSubModeManager::pointerClick(TouchEvent const& event) {
    if (event.source == TouchEvent::Source::Touch) pointerMoved(event);
    if (!hoveredPiece || !sketch) return;
    ZephanId id = hoveredPiece->zephanId;
    // The piece carries the id of its source curve, but the lookup needs the sketch geometry type
    // in it.
    id.type = uint8_t(ZephanId::Type::SketchGeometry);
    auto curve = sketch->geometryWithId(id);
    if (!curve) return;
    // Taken before any change, as the shape that undo puts back.
    auto kept = identicalCopy(curve);
    auto pieces = remainingPieces(curve, hoveredPiece);
    if (pieces.empty()) {
        eraseElements(sketch, {id}, owner);
        return;
    }
    auto& engine = Engine::shared();
    if (!engine.undoManager) return;
    // The first remainder inherits the curve's id and a second gets a new one. A curve with id 7
    // split in two stays 7 plus one new curve; undo removes the new one and gives 7 its old shape.
    pieces.front()->zephanId = curve->zephanId;
    if (pieces.size() == 2) sketch->assignId(pieces[1]);
    auto first = pieces.front();
    auto second = pieces.size() == 2 ? pieces[1] : nullptr;
    auto target = sketch;
    std::weak_ptr<InputManager> tool = owner;
    engine.undoManager->addUndoOperation(
        [target, tool, first, second](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            reshape(*target, first);
            // Adding a copy that keeps its id lets undo find the second piece by that id, also
            // after a redo.
            if (second) target->addGeometry(identicalCopy(second));
            finishSketchCommand(*document, target, tool);
        },
        [target, tool, kept, second](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            if (second) target->removeGeometry(second->zephanId);
            reshape(*target, kept);
            finishSketchCommand(*document, target, tool);
        });
}

InputSubmode TrimSubModeManager::keyPressed(InputKey key, InputSubmode submode) {
    if (key != InputKey::Escape) return submode;
    auto& engine = Engine::shared();
    if (engine.selection) engine.selection->clear();
    if (sketch) sketch->visibility = Element::Visible;
    // The markers are already empty here, so this redraw leaves just the key point symbols.
    showTrimPreview();
    bridge().setUIMessage(std::nullopt, std::nullopt);
    bridge().setUIErrorMessage(std::nullopt);
    // The switch releases this sub-mode: nothing of it is touched afterwards.
    engine.setSubMode(input_submode::Default);
    return input_submode::Default;
}

// Segments and arcs are cut by a piece of their own kind, and a circle by an arc. Other pairs go
// through the free-form subtraction, with ellipses converted first.
std::vector<std::shared_ptr<Geometry2D>> TrimSubModeManager::remainingPieces(std::shared_ptr<Geometry2D> const& curve,
                                                                             std::shared_ptr<Geometry2D> const& piece) {
    std::vector<std::shared_ptr<Geometry2D>> left;
    if (auto s = as<Segment2D>(curve), p = as<Segment2D>(piece); s && p) return subtractSegment2DFromSegment2D(s, p);
    if (auto a = as<Arc2D>(curve), p = as<Arc2D>(piece); a && p) return subtractArc2DFromArc2D(a, p);
    if (auto circle = as<Circle2D>(curve)) {
        if (auto p = as<Arc2D>(piece)) return subtractArc2DFromCircle2D(circle, p);
        return left;
    }
    const bool ellipse = as<Ellipse2D>(curve) || as<Ellipse2D>(piece);
    auto c = asNurbs(curve), p = asNurbs(piece);
    if (!c || !p) return left;
    for (auto const& rest : c->makeNurbsBySutractingNurbs(*p)) {
        // Knots are normalised only when neither the curve nor the piece is an ellipse; remainders
        // involving an ellipse keep the knot range the subtraction gave them.
        if (!ellipse) rest->normaliseKnots();
        left.push_back(rest);
    }
    return left;
}

}  // namespace zp
