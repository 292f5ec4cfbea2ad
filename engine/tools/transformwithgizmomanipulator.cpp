// The transform tool's selection, gizmos, preview and commit. Nothing touches the
// kernel or the document before the commit: the preview is moved in place by the
// change of each gizmo transform.
#include "engine/tools/transformwithgizmomanipulator.h"

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/elementstore.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/originmanipulatorhelper.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/manipulator/translategizmomanipulator3d.h"
#include "engine/manipulator/uniformscalegizmomanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/picking.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>

namespace zp {

namespace {

// Runs an interactive move, turn or scale of the selected bodies and meshes. A selection change
// collects the targets, builds the preview and places a gizmo; the gizmo reports back through
// updateTransform and manipulatorDidUpdateValue. baseTransform is what the current gizmo started
// from, currentTransform is what the preview shows, and steps holds the recorded results, each
// measured from the original position and not from the step before. Commit applies the last step
// and records one undo command, while cancel drops the preview and redraws the originals.
constexpr double kNegligible = 0x1p-23;

// A change that carries nothing: every element negligible or not a number.
bool isDegenerate(double4x4 const& m) {
    // One element above the limit, about 1.2e-7, is enough to pass. A NaN fails the comparison and
    // so counts as negligible, which makes a matrix of NaNs degenerate.
    for (auto const& column : m.columns)
        for (int r = 0; r < 4; ++r)
            if (std::fabs(column[size_t(r)]) > kNegligible) return false;
    return true;
}

bool isFinite(double4x4 const& m) {
    // One sum tests four elements at once: an infinity or a NaN in any of them leaves the sum
    // infinite or NaN, and opposite infinities add up to NaN.
    for (auto const& column : m.columns)
        if (!std::isfinite(column.x + column.y + column.z + column.w)) return false;
    return true;
}

// A usable step: finite, and not collapsing space. Measured against the axes' own
// lengths, so a tiny factor still counts as a scale and only a flattening does not.
bool isInvertible(double4x4 const& m) {
    const double3 x = m[0].xyz(), y = m[1].xyz(), z = m[2].xyz();
    const double volume = std::fabs(simd::dot(simd::cross(x, y), z));
    const double box = simd::length(x) * simd::length(y) * simd::length(z);
    // A uniform scale by 0.001 gives a volume of 1e-9 and a box of 1e-9, a ratio of 1, and passes.
    // Flattening z to zero gives volume 0 and fails, as do axes so nearly in one plane that the
    // ratio drops to 1e-9.
    return isFinite(m) && std::isfinite(volume) && volume > 0 && volume > 1e-9 * box;
}

// How many times larger (or smaller, as a fraction) the map makes a length.
double sizeChange(double4x4 const& m) {
    // The determinant is the change of volume and its cube root the matching change of length:
    // scaling by 2 gives 8 and then 2, a pure rotation gives 1. A stretch by 8 along one axis
    // alone also comes out as 2, so this is an average over the directions.
    return std::cbrt(std::fabs(simd::dot(simd::cross(m[0].xyz(), m[1].xyz()), m[2].xyz())));
}

// Beyond this change of size the preview is drawn afresh: moving the single
// precision drawing in place by it would lose it to rounding.
constexpr double kLargestInPlaceSizeChange = 1024;

std::unique_ptr<PmarkChanges> goTo(int mark) {
    KernelHold hold;
    return Engine::shared().kernel->gotoPmark(mark);
}

int makeMark() {
    KernelHold hold;
    return Engine::shared().kernel->makePmark();
}

}  // namespace

TransformWithGizmoManipulator::TransformWithGizmoManipulator()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Body | SelectionFilter::Mesh, false),
      movedPreview(std::make_shared<DrawableGeometry>()), copyPreview(std::make_shared<DrawableGeometry>()) {}

std::shared_ptr<InputManager> TransformWithGizmoManipulator::create() {
    return std::make_shared<TransformWithGizmoManipulator>();
}

std::vector<double4x4> TransformWithGizmoManipulator::stepDeltas(std::vector<double4x4> const& steps) {
    std::vector<double4x4> deltas;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Each delta leads from one step to the next, so applying them in order reproduces the
        // last step. Steps of 5 and then 8 along x give deltas of 5 and 3.
        double4x4 delta = i == 0 ? steps[0] : steps[i] * simd::inverse(steps[i - 1]);
        // The change between two affine maps is affine; the inverse's rounding must not
        // leave a bottom row the kernel takes for a projective map and refuses.
        for (int c = 0; c < 4; ++c) delta[size_t(c)].w = c == 3 ? 1 : 0;
        deltas.push_back(delta);
    }
    return deltas;
}

bool TransformWithGizmoManipulator::copyIsOn() const {
    return Engine::shared().bridge->isOptionIconActive(kCopyOptionId);
}

void TransformWithGizmoManipulator::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Transform"),
                                          Localization::localized("select bodies to transform"));
}

void TransformWithGizmoManipulator::selectionDidUpdate() {
    auto& engine = Engine::shared();
    const std::vector<ZephanId> ids = engine.selection->bodyAndMeshElementIds();
    // An empty selection leaves the tool as it is, with its earlier targets and preview.
    if (ids.empty() || !engine.database) return;
    setAlwaysExtend(true);
    auto hidden = std::make_shared<std::set<std::shared_ptr<Element>>>();
    uint32_t next = ++Element::_nextElementId;
    bodies.clear();
    meshes.clear();
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        for (ZephanId const& id : ids) {
            auto element = document->findElementById(id);
            // The preview copies keep the type and topology id of their originals but get element
            // ids of their own, so that they can be highlighted apart from them.
            const auto previewId = [&] { return ZephanId(element->zephanId.type, next++, element->zephanId.topologyId); };
            if (auto body = std::dynamic_pointer_cast<ParasolidBodyElement>(element)) {
                bodies.push_back({body, previewId()});
                // Originals in this set are left to the preview to draw; cancel later rebuilds the
                // buffer without the set to bring them back.
                hidden->insert(element);
            } else if (auto mesh = std::dynamic_pointer_cast<MeshElement>(element)) {
                meshes.push_back({mesh, previewId()});
                hidden->insert(element);
            }
        }
    });
    engine.database->perform([&](std::shared_ptr<Database> const& document) { document->rebuildGPUVertexBuffer(hidden); });
    std::vector<ZephanId> previewIds;
    for (auto const& t : bodies) previewIds.push_back(t.previewId);
    for (auto const& t : meshes) previewIds.push_back(t.previewId);
    // Goes straight to the bridge: the selection object keeps the real ids, and only the highlight
    // moves to the preview.
    engine.bridge->selectElements(previewIds);

    // The gizmo starts at the smallest corner of what is selected, on world axes.
    std::promise<double3> cornerPromise;
    engine.database->perform([&](std::shared_ptr<Database> const&) {
        std::optional<BoundingBox> box;
        for (auto const& t : bodies) box = mergeBoundingBoxes(box, t.element->visibleBoundingBox(float4x4::identity()));
        for (auto const& t : meshes) box = mergeBoundingBoxes(box, t.element->visibleBoundingBox(float4x4::identity()));
        // Without any bounding box the gizmo falls back to the world origin.
        cornerPromise.set_value(box ? simd::convert<double>(box->min) : double3{0, 0, 0});
    });
    const double3 corner = cornerPromise.get_future().get();

    baseTransform = double4x4::identity();
    rebuildPreview(double4x4::identity());
    // The frame and the preview must be in place before createGizmo, which puts the new gizmo at
    // gizmoFrame.
    gizmoFrame = Workplane::fromOriginAndNormal(corner, {0, 0, 1});
    createGizmo(engine.inputSubMode);
    engine.bridge->showOptionsIcons({OptionIcon{Localization::localized("Copy"), "copy-element", kCopyOptionId}});
    updateTemporaryDrawables();
}

InputSubmode TransformWithGizmoManipulator::setSubMode(InputSubmode requested) {
    // Before anything is selected there is no frame to put a gizmo on, so the mode is only passed
    // back; selectionDidUpdate later builds the gizmo from the engine's sub mode.
    if (!bodies.empty() || !meshes.empty()) {
        createGizmo(requested);
        updateTemporaryDrawables();
    }
    return requested;
}

void TransformWithGizmoManipulator::createGizmo(InputSubmode subMode) {
    if (gizmo) {
        // The next gizmo starts from what the preview shows.
        if (!steps.empty()) baseTransform = steps.back();
        removeManipulator(gizmo);
        gizmo.reset();
    }
    // The tool owns the gizmo, so the gizmo gets only a weak pointer back; a shared one would keep
    // both alive. shared_from_this needs the tool to be held by a shared pointer already, which is
    // why no gizmo is made in the constructor.
    auto owner = std::weak_ptr<Manipulator3DDelegate>(shared_from_this());
    switch (subMode) {
    case input_submode::Move:
        gizmo = std::make_shared<TranslateGizmoManipulator3D>(kDistanceIds[0], kDistanceIds[1], kDistanceIds[2],
                                                              kOriginId, gizmoFrame, owner);
        break;
    case input_submode::RotateGizmo:
        gizmo = std::make_shared<RotateGizmoManipulator3D>(kAngleIds[0], kAngleIds[1], kAngleIds[2], kOriginId,
                                                           gizmoFrame, owner);
        break;
    case input_submode::UniformScale:
        gizmo = std::make_shared<UniformScaleGizmoManipulator3D>(kScaleId, kOriginId, gizmoFrame, owner);
        break;
    // Other sub modes leave the tool without a gizmo. The old one is already gone, but its last
    // step lives on in baseTransform.
    default: return;
    }
    addManipulator(gizmo);
    // A value typed before any grab turns about the frame's normal or scales: that
    // handle starts out grabbed and its field takes the typing. Arrows wait for a grab.
    const int64_t typedInto = subMode == input_submode::RotateGizmo    ? kAngleIds[2]
                              : subMode == input_submode::UniformScale ? kScaleId
                                                                       : 0;
    gizmo->selectInput(typedInto);
    manipulatorDidSelectInput(typedInto);
    if (typedInto == 0) Engine::shared().bridge->setFocusToUniqueInput(0);
}

bool TransformWithGizmoManipulator::manipulatorDidSelectInput(int64_t uniqueInputId) {
    auto& bridge = *Engine::shared().bridge;
    std::optional<InputPanelField> field;
    if (std::find(std::begin(kDistanceIds), std::end(kDistanceIds), uniqueInputId) != std::end(kDistanceIds))
        field = InputPanelField{Localization::localized("Distance"), FormatterType::Length, uniqueInputId};
    else if (std::find(std::begin(kAngleIds), std::end(kAngleIds), uniqueInputId) != std::end(kAngleIds))
        field = InputPanelField{Localization::localized("Angle"), FormatterType::Angle, uniqueInputId};
    else if (uniqueInputId == kScaleId)
        field = InputPanelField{Localization::localized("Scale"), FormatterType::Scale, kScaleId};
    // An id that belongs to no handle clears the panel, so the field of the previous handle does
    // not stay open.
    if (!field) {
        bridge.showInputPanel(InputPanel{});
        return false;
    }
    bridge.showInputPanel(InputPanel{{*field}, makeUniqueId()});
    bridge.setFocusToUniqueInput(field->uniqueInputID);
    return false;
}

bool TransformWithGizmoManipulator::updateTransform(double4x4 const& transform) {
    clickCommits = true;
    hoverSuspended = true;
    Engine::shared().bridge->setUIMessage(std::nullopt, std::nullopt);
    const double4x4 old = currentTransform;
    // The gizmo's transform acts after the base. With a base of 10 along x and a gizmo move of 5,
    // next is 15 from the original position.
    const double4x4 next = transform * baseTransform;
    if (gizmo) gizmoFrame = gizmo->workplane();
    // The preview already stands at old, so it needs only the difference: from 12 to 15 it moves
    // by 3.
    const double4x4 delta = next * simd::inverse(old);
    // Refusing here leaves currentTransform and the preview at the last good state.
    // currentTransform must stay invertible because the next call inverts it; a scale of 0 would
    // make every later delta meaningless.
    if (isDegenerate(delta) || !isInvertible(next)) return false;
    currentTransform = next;
    const double change = sizeChange(delta);
    // A jump from scale 1 to 2000 is rebuilt from the elements' own geometry with the full
    // transform; a step from 1 to 2 only moves the existing drawing.
    if (change > kLargestInPlaceSizeChange || change < 1 / kLargestInPlaceSizeChange) rebuildPreview(next);
    else movedPreview->transform(toFloat4x4(delta));
    updateTemporaryDrawables();
    return true;
}

void TransformWithGizmoManipulator::manipulatorDidUpdateValue(std::shared_ptr<Manipulator3D> const& manipulator) {
    if (!manipulator || manipulator->uniqueInputId() == 0) return;
    // A release that changed nothing would only add an empty undo entry.
    const double4x4 previous = steps.empty() ? double4x4::identity() : steps.back();
    if (currentTransform == previous) return;
    // The step recorded is what the preview shows.
    steps.push_back(currentTransform);
}

std::optional<Workplane> TransformWithGizmoManipulator::workplaneForManipulator(
    std::shared_ptr<Manipulator3D> const&, Workplane const& current, TouchEvent const& event) {
    auto& engine = Engine::shared();
    if (!engine.database) return current;
    std::promise<std::vector<std::shared_ptr<ParasolidBodyElement>>> visiblePromise;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        visiblePromise.set_value(*document->getAllParasolidVisibleElements());
    });
    auto visible = visiblePromise.get_future().get();
    // The bodies being transformed are taken out of the visible list because they stand elsewhere
    // on screen. They come back below at currentTransform under their preview ids, and also at
    // their original place when copying is on, so the pointer meets what is drawn.
    std::erase_if(visible, [this](auto const& body) {
        return std::any_of(bodies.begin(), bodies.end(), [&body](auto const& t) { return t.element == body; });
    });
    std::vector<OriginManipulatorHelper::BodiesOriginManipulatorHelper> records;
    for (auto const& body : visible) records.push_back({body, double4x4::identity(), body->zephanId});
    for (auto const& t : bodies) records.push_back({t.element, currentTransform, t.previewId});
    if (copyIsOn())
        for (auto const& t : bodies) records.push_back({t.element, double4x4::identity(), t.element->zephanId});
    return OriginManipulatorHelper(std::move(records)).workplaneAtPointer(current, event);
}

void TransformWithGizmoManipulator::updateOption(int64_t) {
    // Switching the copy option changes whether the originals are drawn as well, so the preview is
    // built again at its current place, not at the start.
    rebuildPreview(currentTransform);
    updateTemporaryDrawables();
}

void TransformWithGizmoManipulator::rebuildPreview(double4x4 const& T) {
    const float4x4 m = toFloat4x4(T);
    movedPreview->clear();
    copyPreview->clear();
    const auto add = [&](auto const& targets) {
        const bool copy = copyIsOn();
        for (auto const& t : targets) {
            // The copy preview is the unmoved original: it shows what will remain in the old place
            // once the moved one is committed.
            if (copy) copyPreview->append(t.element->drawable);
            // The drawable's lock is held while its geometry is read into the moved preview.
            std::lock_guard lock(t.element->drawable->mutex);
            movedPreview->applyTransformSetElementIdAndAppend(m, t.previewId.elementId, t.element->drawable->geometry);
        }
    };
    add(bodies);
    add(meshes);
}

void TransformWithGizmoManipulator::updateTemporaryDrawables() {
    auto& engine = Engine::shared();
    if (!engine.database) return;
    engine.database->perform([this](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto& geometry = *document->temporaryDrawables->geometry;
            // The temporary drawing is refilled from nothing each time, so it holds just the two
            // previews and the gizmo handles of this moment.
            geometry.clear();
            geometry.append(movedPreview);
            geometry.append(copyPreview);
            appendManipulatorGeometry(geometry);
        }
        // Runs after the inner block has released the drawing's lock, but still inside the
        // document's.
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

void TransformWithGizmoManipulator::cancel() {
    auto& engine = Engine::shared();
    finished = true;
    // Clearing reports to the bridge and is done before perform, because the selection must not be
    // changed while the document lock is held.
    engine.selection->clear();
    clearManipulators();
    gizmo.reset();
    {
        // The hold ends with this block, before the document is entered below.
        KernelHold hold;
        for (auto const& t : bodies) t.element->generateVertexBuffers(false);
    }
    if (!engine.database) return;
    engine.database->perform([](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
        }
        document->rebuildGPUTemporaryVertexBuffer();
        document->rebuildGPUVertexBuffer();
    });
}

bool TransformWithGizmoManipulator::commit() {
    auto& engine = Engine::shared();
    engine.selection->clear();
    finished = true;
    clearManipulators();
    gizmo.reset();
    if (!engine.database || !engine.undoManager) return true;
    std::optional<UndoManager::UndoRedo> command;
    const bool copy = copyIsOn();
    bool refused = false;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            document->temporaryDrawables->geometry->clear();
        }
        document->rebuildGPUTemporaryVertexBuffer();
        // Without a recorded step nothing is moved or copied, even with the copy option on. The
        // originals are drawn again and command stays empty, so no undo entry is made.
        if (steps.empty()) {
            document->rebuildGPUVertexBuffer();
            return;
        }
        // What the preview shows is what is kept: the last step, taken in one move, so
        // neither the kernel nor the store ever holds a place the user passed on the way.
        const double4x4 kept = stepDeltas({steps.back()}).front();
        std::vector<std::shared_ptr<ParasolidBodyElement>> bodyList;
        std::vector<std::shared_ptr<MeshElement>> meshList;
        for (auto const& t : bodies) bodyList.push_back(t.element);
        for (auto const& t : meshes) meshList.push_back(t.element);
        // Makes a function that takes the kernel to a mark and lets the document follow the
        // changes that come back. The refusal path, undo and redo all use it with different marks.
        const auto arrive = [](int mark) {
            return [mark](std::shared_ptr<Database> const& db) {
                db->updateDatabaseByParasolidRollbackDelta(goTo(mark));
                db->rebuildGPUVertexBuffer();
            };
        };

        StoreBatch batch(*document->storage);
        // The mark is set before the copies are made, so going back to it removes them together
        // with any move.
        const int start = makeMark();
        std::vector<std::shared_ptr<MeshElement>> copiedMeshes;
        {
            KernelHold hold;
            if (copy) {
                for (auto const& body : bodyList) {
                    // Copies are taken before the transform below, so they stay at the original
                    // place while the selected bodies themselves move. A body that cannot be
                    // copied is skipped and still moved.
                    auto c = ParasolidBodyElement::makeCopyOfBody(body->bodyTag);
                    if (!c) continue;
                    c->visibility = Element::Visible;
                    c->generateVertexBuffers(false);
                    document->append(c);
                }
            }
            // The first body the kernel refuses ends the loop.
            for (auto const& body : bodyList)
                if (!body->transform(kept)) {
                    refused = true;
                    break;
                }
        }
        if (refused) {
            // A part of the move would leave the bodies where nobody put them: all of
            // it goes back, copies included.
            arrive(start)(document);
            return;
        }
        {
            KernelHold hold;
            // Vertex buffers and stored records are renewed only after every body has moved, so a
            // refused commit writes no moved body.
            for (auto const& body : bodyList) {
                body->generateVertexBuffers(false);
                document->update(body);
            }
        }
        if (copy)
            for (auto const& mesh : meshList) {
                // The copy is taken while the mesh is still at its old place. It is only collected
                // here; the redo closure is what appends it to the document.
                auto c = mesh->makeCopy();
                c->generateVertexBuffers(false);
                copiedMeshes.push_back(c);
            }
        // Set after all body work is done, so that redo can return to this state without repeating
        // the transform.
        const int reached = makeMark();
        // Meshes go back by the inverse matrix, whereas bodies go back by kernel mark. The inverse
        // exists because updateTransform lets only invertible transforms through.
        const double4x4 inverse = simd::inverse(kept);
        // The mesh list is captured by value, and this closure is copied into both undo and redo,
        // so neither refers to locals of this call once it has returned.
        const auto moveMeshes = [meshList](double4x4 const& m, std::shared_ptr<Database> const& db) {
            for (auto const& mesh : meshList) {
                mesh->transform(m);
                mesh->generateVertexBuffers(false);
                db->update(mesh);
            }
        };
        // One command: undo brings back where everything was before, copies gone; redo
        // gives exactly what was committed.
        command = UndoManager::UndoRedo{[copiedMeshes, moveMeshes, arrive, inverse, start](std::shared_ptr<Database> db) {
                                            for (auto const& c : copiedMeshes) db->erase(c->zephanId);
                                            moveMeshes(inverse, db);
                                            arrive(start)(db);
                                        },
                                        [copiedMeshes, moveMeshes, arrive, kept, reached](std::shared_ptr<Database> db) {
                                            for (auto const& c : copiedMeshes) db->append(c);
                                            moveMeshes(kept, db);
                                            arrive(reached)(db);
                                        }};
    });
    // Reported only after perform has returned. The false result tells the caller that nothing was
    // committed.
    if (refused) {
        engine.setToolMessage(Localization::localized("Modelling operation impossible"));
        return false;
    }
    // The call takes redo first, while the pair above was filled with undo first.
    if (command) engine.undoManager->addUndoOperation(command->redo, command->undo);
    return true;
}

}  // namespace zp
