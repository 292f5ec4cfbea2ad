// The project tool's selection, projection, preview and commit. It changes no body,
// so it keeps no start mark: its command adds or edits a sketch only.
#include "engine/tools/projectinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry3d/geometry3d.h"
#include "engine/localization.h"
#include "engine/parasolid/parasolidplanar.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

namespace zp {

// A null sketch selects the mode that makes a new one; the member is const, so the mode holds for
// the tool's whole life.
ProjectInputManager::ProjectInputManager(std::shared_ptr<SketchElement> sketch)
    : InputManagerWithSelection(
          SelectionFilter::Multiple | SelectionFilter::Face | SelectionFilter::Edge | SelectionFilter::Plane, false),
      sketch(std::move(sketch)) {}

ProjectInputManager::~ProjectInputManager() = default;

std::shared_ptr<InputManager> ProjectInputManager::create(std::shared_ptr<SketchElement> sketch) {
    return std::make_shared<ProjectInputManager>(std::move(sketch));
}

void ProjectInputManager::showInputPanel() {
    auto& bridge = *Engine::shared().bridge;
    if (sketch)
        bridge.setUIMessage(Localization::localized("Project on sketch"),
                            Localization::localized("select edges or faces "));
    else
        bridge.setUIMessage(Localization::localized("Project On Plane"),
                            Localization::localized("select edges or faces as source and a plane as destination"));
}

void ProjectInputManager::project(std::vector<ZephanId> const& faces, std::vector<ZephanId> const& edges,
                                  Workplane const& plane) {
    // Appends to curves, so the caller empties them first. A null curve, or one with no 2D form on
    // the plane, is left out, so positions in curves need not match those of the selected faces
    // and edges.
    for (auto const& curve : parasolid::projectFacesAndEdgesToPlane(faces, edges, plane))
        if (auto flat = curve ? curve->transformTo2D(plane) : nullptr) curves.push_back(flat);
}

void ProjectInputManager::selectionDidUpdate() {
    setAlwaysExtend(true);
    // Both are emptied before the selection is read, so one without a destination leaves no curves
    // of an earlier choice for the preview or the commit.
    curves.clear();
    destination.reset();
    auto& selection = *Engine::shared().selection;
    if (sketch) {
        const FacesAndEdges sources = selection.facesAndEdges(false);
        // The sketch's own workplane is the destination here, so the projected curves are already
        // in the frame of the geometry they will join.
        destination = sketch->workplane;
        if (destination) project(sources.faces, sources.edges, *destination);
    } else {
        // Only construction planes serve as destination: a selected face is a source.
        const FacesEdgesPlane input = selection.facesEdgesPlane();
        destination = input.workplane;
        if (destination) {
            const Workplane plane = *destination;
            project(input.faces, input.edges, plane);
        }
    }
    showPreview();
}

// Builds the polylines first and takes the locks only to swap them in. Without a destination the
// list stays empty and the swap just wipes the old preview, which is how cancel and commit remove
// it.
void ProjectInputManager::showPreview() {
    auto& engine = Engine::shared();
    auto const& settings = engine.configuration;
    std::vector<DrawablePolyline> polylines;
    if (destination) {
        // The curves are 2D in the destination's frame, so its toWorld matrix lifts them into
        // space, in single precision to match the vertices.
        const float4x4 toWorld = simd::convert<float>(destination->toWorld);
        for (auto const& curve : curves) {
            auto flattened = curve->transformedFlatten3Df(toWorld);
            if (!flattened || flattened->empty()) continue;
            std::vector<float3> vertices;
            vertices.reserve(flattened->size());
            for (float4 const& p : *flattened) vertices.push_back(p.xyz());
            polylines.emplace_back(kPreviewId, settings.sketchConstructionLineColor, settings.lineWidth,
                                   DrawablePolyline::Ordinary, vertices);
        }
    }
    if (!engine.database) return;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            // Taken inside perform, so the document comes first and the drawables second. The
            // inner block releases this mutex before the rebuild is called.
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
            document->temporaryDrawables->geometry->append(polylines);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

void ProjectInputManager::cancel() {
    finished = true;
    // Emptied before showPreview, which draws whatever these two hold. No command has been
    // recorded yet, so there is nothing to undo.
    curves.clear();
    destination.reset();
    showPreview();
    Engine::shared().selection->clear();
}

bool ProjectInputManager::commit() {
    finished = true;
    // No destination means no command. A second commit ends here too, since the first one resets
    // the destination.
    if (!destination) return true;
    // Must run before curves is cleared, as it receives that vector by reference. The plane is
    // copied so that a new sketch does not share its workplane with the selection; when adding to
    // an existing sketch it is not used.
    createSketchWithGeometries(curves, std::make_shared<Workplane>(*destination));
    // The new curves are drawn by their sketch now.
    curves.clear();
    destination.reset();
    showPreview();
    Engine::shared().selection->clear();
    return true;
}

void ProjectInputManager::createSketchWithGeometries(std::vector<std::shared_ptr<Geometry2D>> const& projected,
                                                     std::shared_ptr<Workplane> const& plane) {
    auto& undo = Engine::shared().undoManager;
    if (!undo) return;
    if (sketch) {
        // The counter advances now, so an undone command never hands its ids out again.
        auto target = sketch;
        // Both closures keep this list by value, so they outlive the tool's curves, and a redo
        // adds the same curves under the same ids that the undo removes.
        const auto added = target->assignIds(projected);
        undo->addUndoOperation(
            [target, added](std::shared_ptr<Database> const& document) {
                // The sketch's buffers are generated after its geometry has changed, and the
                // document's rebuild comes last; the undo keeps the same order.
                for (auto const& curve : added) target->addGeometry(curve);
                target->generateVertexBuffers(false);
                target->visibility = Element::Visible;
                document->update(target);
                document->rebuildGPUVertexBuffer();
            },
            [target, added](std::shared_ptr<Database> const& document) {
                // Removal goes by id, so curves the sketch held before this command stay.
                for (auto const& curve : added) target->removeGeometry(curve->zephanId);
                target->generateVertexBuffers(false);
                document->update(target);
                document->rebuildGPUVertexBuffer();
            });
        return;
    }
    auto created = makeSketchElement(plane);
    // Filled right away, unlike an existing sketch, because the new element is not in the document
    // yet; the command then only has to append or erase it whole.
    for (auto const& curve : created->assignIds(projected)) created->addGeometry(curve);
    const ZephanId id = created->zephanId;
    undo->addUndoOperation(
        [created](std::shared_ptr<Database> const& document) {
            // This closure owns the element, so it survives the erase of an undo, and a redo
            // appends the same sketch with its id and curves. The undo needs only the id.
            created->generateVertexBuffers(false);
            created->visibility = Element::Visible;
            // Named on its first addition only: redo keeps the name.
            document->append(created);
            document->rebuildGPUVertexBuffer();
        },
        [id](std::shared_ptr<Database> const& document) {
            document->erase(id);
            document->rebuildGPUVertexBuffer();
        });
}

}  // namespace zp
