// Picking for a tool's filter, hover and colour drag off the main thread, clicks
// that change the engine's selection, and the handover of the selection on start.
#include "engine/tools/inputmanagerwithselection.h"

#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/bridge.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/pickrules.h"
#include "engine/tools/selection.h"

#include <set>

namespace zp {

namespace {

using Type = ZephanId::Type;

using Pick = std::optional<Picking::PickResult> (Database::*)(TouchEvent const&) const;

// One kind's pick, under the document lock for that pick alone.
template <class Ask>
std::optional<PickHit> pickOne(std::shared_ptr<AtomicDatabase> const& database, Ask const& ask) {
    // The callback's result is returned by value, so the hit can be read after the document lock
    // is released.
    auto hit = database->perform([&](std::shared_ptr<Database> const& document) { return ask(*document); });
    if (!hit) return std::nullopt;
    return PickHit{hit->zephanId, hit->rayParameter};
}

std::optional<PickHit> pickOne(std::shared_ptr<AtomicDatabase> const& database, Pick pick, TouchEvent const& event) {
    return pickOne(database, [&](Database const& document) { return (document.*pick)(event); });
}

// A line hit with how far across the pick radius it lies, the radius scaled from the
// ray's origin to the line's depth as the line pick scales it.
std::optional<PickHit> pickLine(std::shared_ptr<AtomicDatabase> const& database, TouchEvent const& event,
                                Database::LineOwners owners) {
    auto hit = database->perform(
        [&](std::shared_ptr<Database> const& document) { return document->pickEdge(event, owners); });
    if (!hit) return std::nullopt;
    // The tolerance grows in proportion to depth. With a tolerance of 0.01 at origin depth 2, a
    // line point at depth 10 gets a radius of 0.05, and a hit 0.025 from the ray is reported as
    // 0.5. A radius that is not positive reports 0 instead of dividing.
    const double radius = event.pickTolerance / double(clipDepth(event.cameraMatrix, event.rayOrigin)) *
                          double(clipDepth(event.cameraMatrix, hit->point));
    return PickHit{hit->zephanId, hit->rayParameter, radius > 0 ? hit->distanceToRay / radius : 0};
}

ZephanId pickWithFilter(SelectionFilter filter, std::shared_ptr<AtomicDatabase> const& database,
                        TouchEvent const& event) {
    // No document gives the empty id, which callers treat as nothing under the pointer. Kinds the
    // filter does not ask for keep an empty hit, and resolvePickHits chooses among the rest.
    if (!database) return {};
    using F = SelectionFilter;
    const bool bodies = filter.has(F::Multiple | F::Body);
    PickHits hits;
    if (filter.has(F::Axis)) hits.axis = pickOne(database, &Database::pickAxis, event);
    // A tool that takes an axis picks sketch curves, whose straight ones are axes, and
    // body edges too when it takes no edges of its own.
    const bool sketchLines = filter.hasAny(F::SketchCurve | F::Axis),
               otherLines = filter.has(F::Edge) || bodies || filter.takesEdgesAsAxes();
    if (sketchLines || otherLines) {
        // One line pick serves both wishes, limited to the owners wanted. An axis filter that
        // takes no edges asks for sketches only, an edge filter alone for everything but sketches,
        // and edge with axis for all lines.
        const auto owners = !otherLines  ? Database::LineOwners::Sketches
                            : !sketchLines ? Database::LineOwners::NotSketches
                                           : Database::LineOwners::All;
        hits.polyline = pickLine(database, event, owners);
    }
    if (filter.hasAny(F::Mesh | F::MeshFacet)) hits.meshFacet = pickOne(database, &Database::pickFacet, event);
    // Edge filters need the face as well, because pointerClick turns a clicked face into its
    // edges.
    if (filter.hasAny(F::Face | F::Edge | F::Plane) || bodies) hits.face = pickOne(database, &Database::pickFace, event);
    if (filter.has(F::Contour)) hits.contour = pickOne(database, &Database::pickContour, event);
    if (filter.has(F::Plane)) hits.plane = pickOne(database, &Database::pickPlane, event);
    return resolvePickHits(filter, event.pickTolerance, hits);
}

}  // namespace

InputManagerWithSelection::InputManagerWithSelection(SelectionFilter filter, bool startsFinished)
    : InputManager(startsFinished), selectionFilter(filter) {}

InputManagerWithSelection::~InputManagerWithSelection() = default;

// Called by tools that preview and commit through a frame; the others leave commitFrame null, and
// code that uses it tests for that.
void InputManagerWithSelection::startCommitFrame() { commitFrame = std::make_unique<CommitFrame>(); }

ZephanId InputManagerWithSelection::pickForFilter(TouchEvent const& event) const {
    return pickWithFilter(selectionFilter, Engine::shared().database, event);
}

void InputManagerWithSelection::setHighlighted(ZephanId id) {
    // Spares the bridge a repeat of the same single highlight. The empty id, type 0, is never
    // stored, so it always goes on to clear what is shown.
    if (highlighted.size() == 1 && highlighted.front() == id) return;
    highlighted.clear();
    if (id.type != 0) highlighted.push_back(id);
    Engine::shared().bridge->highlightElements(highlighted);
}

void InputManagerWithSelection::applyHover(ZephanId id) {
    // Compared with the last hover result, not with highlighted, which colour drags and activate
    // also write.
    if (id == hovered) return;
    setHighlighted(id);
    hovered = id;
}

void InputManagerWithSelection::pointerMoved(TouchEvent const& event) {
    // The handles get their hover even while hoverSuspended stops the picking of geometry below.
    InputManager::pointerMoved(event);
    if (hoverSuspended) return;
    // The task sees the tool only through a weak reference and the document it was posted for.
    std::weak_ptr<InputManagerWithSelection> weak =
        std::static_pointer_cast<InputManagerWithSelection>(weak_from_this().lock());
    // Without a shared owner there is nothing for the task to refer back to, so no pick is posted.
    if (weak.expired()) return;
    // Filter and database are copied here on the calling thread, so the worker never reads the
    // tool's fields. It checks the weak pointer first to skip the pick for a tool that is already
    // gone.
    taskQueue.post([weak, event, filter = selectionFilter, database = Engine::shared().database] {
        if (weak.expired()) return;
        const ZephanId id = pickWithFilter(filter, database, event);
        dispatchOnMainQueue([weak, id] {
            // Locking on the main queue keeps the tool alive through applyHover, and a tool that
            // ended during the pick is left alone.
            if (auto tool = weak.lock()) tool->applyHover(id);
        });
    });
}

void InputManagerWithSelection::pointerClick(TouchEvent const& event) {
    if (offerClickToManipulators(event)) return;
    auto& engine = Engine::shared();
    // A touch has no hover. A desktop click that finds nothing highlighted may have come
    // before its hover pick landed; it picks at once rather than take the spot for empty.
    const bool pickNow = event.source == TouchEvent::Source::Touch || (highlighted.empty() && !clickCommits);
    if (pickNow && !hoverSuspended) applyHover(pickForFilter(event));
    // Once a tool has set clickCommits, as the hollow tool does on trying a nonzero thickness, a
    // click no handle took ends it and no longer changes the selection.
    if (clickCommits) return commitAndExit();
    if (highlighted.empty()) {
        engine.selection->clear();
        return commitAndExit();
    }
    const ZephanId id = highlighted.back();
    using F = SelectionFilter;
    // A filter with edges but no faces can still highlight a face, which then stands for its
    // edges. When faces are accepted too, the face itself is selected in the last branch.
    if (selectionFilter.has(F::Edge) && !selectionFilter.has(F::Face) && id.type == uint8_t(Type::Face)) {
        toggleFaceEdges(id);
    } else if (selectionFilter.has(F::Axis) && isAxisLike(id)) {
        toggleSingleAxis(id);
    } else {
        engine.selection->select(id, (event.modifiers & TouchEvent::Shift) != 0 || alwaysExtend);
    }
    showInputPanel();
    // An empty selection is passed on whatever the filter says, so that deselecting the last item
    // lets the tool drop its targets and handle. A selection that is neither empty nor matching
    // leaves the tool with its earlier targets.
    if (engine.selection->matchesFilter(selectionFilter.bits) || engine.selection->empty()) selectionDidUpdate();
}

std::vector<ZephanId> InputManagerWithSelection::faceEdgeIds(ZephanId face) const {
    std::vector<ZephanId> ids;
    // Each edge id takes the element id of its face, so it names an edge of the same body.
    for (int edge : parasolid::faceEdges(int(face.topologyId)))
        ids.emplace_back(Type::Edge, face.elementId, uint32_t(edge));
    return ids;
}

// Completes a partly selected face before it clears one. If three of four edges are selected, the
// first click adds the fourth and the next removes all four. Listeners are notified once, after
// the last change.
void InputManagerWithSelection::toggleFaceEdges(ZephanId face) {
    auto& selection = *Engine::shared().selection;
    const auto edges = faceEdgeIds(face);
    bool anyMissing = false;
    for (auto const& edge : edges) {
        if (!selection.contains(edge)) {
            selection.append(edge);
            anyMissing = true;
        }
    }
    if (!anyMissing)
        for (auto const& edge : edges) selection.remove(edge);
    selection.notifyChange();
}

// Keeps at most one axis after adding one: a new axis replaces every axis-like id, while other
// selected kinds, such as faces, stay. Clicking the selected axis removes it.
void InputManagerWithSelection::toggleSingleAxis(ZephanId id) {
    auto& selection = *Engine::shared().selection;
    if (selection.contains(id)) {
        selection.remove(id);
    } else {
        // Walks a copy, since the loop removes from the selection.
        const auto ids = selection.ids();
        for (auto const& other : ids)
            if (isAxisLike(other)) selection.remove(other);
        selection.append(id);
    }
    selection.notifyChange();
}

bool InputManagerWithSelection::isAxisLike(ZephanId id) const {
    if (id.type == uint8_t(Type::SketchGeometry) || id.type == uint8_t(Type::Axis)) return true;
    // A body edge counts only if the filter takes edges as axes; otherwise pointerClick selects it
    // as an ordinary element.
    return id.type == uint8_t(Type::Edge) && selectionFilter.takesEdgesAsAxes();
}

void InputManagerWithSelection::dragBegan(TouchEvent const& event) { beginDragOnPickedManipulator(event); }

void InputManagerWithSelection::applyColorTarget(ZephanId id) {
    if (id != colorDropTarget) setHighlighted(id);
    // Kept apart from hovered, so a colour drag does not alter what applyHover compares with.
    // dragColorDropped later reads this target and does not pick again.
    colorDropTarget = id;
}

void InputManagerWithSelection::dragColorMoved(TouchEvent const& event) {
    std::weak_ptr<InputManagerWithSelection> weak =
        std::static_pointer_cast<InputManagerWithSelection>(weak_from_this().lock());
    if (weak.expired()) return;
    taskQueue.post([weak, event, database = Engine::shared().database] {
        if (weak.expired() || !database) return;
        auto hit = database->perform([&](std::shared_ptr<Database> const& document) { return document->pickFace(event); });
        // The colour goes to the whole body, so the face hit is reduced to its owner with topology
        // id 0. A miss sends an empty id, which clears the target.
        const ZephanId id = hit ? ZephanId(Type::Body, hit->zephanId.elementId, 0) : ZephanId{};
        dispatchOnMainQueue([weak, id] {
            if (auto tool = weak.lock()) tool->applyColorTarget(id);
        });
    });
}

void InputManagerWithSelection::dragColorDropped(TouchEvent const&, float3 const& rgb) {
    // A colour given while a start mark is held would be undone by the next return to it.
    if (commitFrame) return;
    if (colorDropTarget.type != uint8_t(Type::Body)) return;
    auto& engine = Engine::shared();
    highlighted.clear();
    engine.bridge->highlightElements({});
    engine.setColorToParasolidBody(colorDropTarget, rgb);
}

// Fits the selection left by the previous tool to this filter before the tool sees it: faces
// become edges, or parts become their whole. Only then come the panel and selectionDidUpdate, in
// the same order as after a click.
void InputManagerWithSelection::activate() {
    auto& engine = Engine::shared();
    auto& selection = *engine.selection;
    using F = SelectionFilter;
    highlighted.clear();
    if (engine.database) {
        const bool planes = selectionFilter.has(F::Plane);
        engine.database->perform([&](std::shared_ptr<Database> const& document) { document->showDefaultPlanes(planes); });
    }
    if (selectionFilter.has(F::Edge) && !selectionFilter.has(F::Face)) {
        // A copy again, because the loop takes each face out and puts its edges in.
        const auto ids = selection.ids();
        for (auto const& id : ids) {
            if (id.type != uint8_t(Type::Face)) continue;
            selection.remove(id);
            toggleFaceEdges(id);
        }
    }
    // Parts of a whole become the whole: faces and edges their body, facets their mesh.
    auto promote = [&](std::initializer_list<Type> parts, Type whole) {
        // The set leaves one entry for each owner: two faces and an edge of element 7 become a
        // single body id for 7.
        std::set<uint32_t> owners;
        const auto ids = selection.ids();
        for (auto const& id : ids) {
            for (Type part : parts) {
                if (id.type != uint8_t(part)) continue;
                selection.remove(id);
                owners.insert(id.elementId);
            }
        }
        for (uint32_t owner : owners) {
            const ZephanId id(whole, owner, 0);
            // Added to highlighted directly, because setHighlighted holds one id at most and
            // several bodies may be promoted together.
            highlighted.push_back(id);
            selection.append(id);
        }
        engine.bridge->highlightElements(highlighted);
        selection.notifyChange();
    };
    if (selectionFilter.has(F::Multiple | F::Body)) promote({Type::Face, Type::Edge}, Type::Body);
    if (selectionFilter.has(F::Mesh)) promote({Type::MeshFacet}, Type::Mesh);
    showInputPanel();
    // A selection that does not fit stays selected, but the tool is not told of it here.
    if (selection.matchesFilter(selectionFilter.bits)) selectionDidUpdate();
}

void InputManagerWithSelection::setAlwaysExtend(bool value) {
    // Only switching on clears the geometry info; switching off leaves it as it is.
    if (value) Engine::shared().bridge->setGeometryInfo(std::nullopt);
    alwaysExtend = value;
}

}  // namespace zp
