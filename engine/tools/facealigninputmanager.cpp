// The face align tool's selection, alignment, gizmo, preview and commit. The
// moving body is drawn once and the preview only transforms that drawing.
#include "engine/tools/facealigninputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/originmanipulatorhelper.h"
#include "engine/manipulator/translategizmomanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/picking.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/rotationbetweendirections.h"
#include "engine/tools/selection.h"

#include <algorithm>
#include <mutex>

namespace zp {

namespace {

// The offset goes in the fourth column, so points are multiplied from the right: an offset of
// (1,2,3) takes the origin to (1,2,3).
double4x4 translation(double3 v) {
    double4x4 m = double4x4::identity();
    m[3] = double4(v, 1.0);
    return m;
}

}  // namespace

FaceAlignInputManager::FaceAlignInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Face, false),
      preview(std::make_shared<DrawableGeometry>()) {}

std::shared_ptr<InputManager> FaceAlignInputManager::create() {
    auto tool = std::make_shared<FaceAlignInputManager>();
    tool->startCommitFrame();
    return tool;
}

// Finds a frame for a face by trying the most specific query first: planar, then axial, then one
// built from an interior point and its normal. The result is empty only when all three fail. The
// kernel is held across the queries.
std::optional<Workplane> FaceAlignInputManager::faceWorkplane(int face) {
    KernelHold hold;
    if (auto planar = parasolid::getPlanarFaceWorkplane(uint32_t(face))) return *planar;
    if (auto axial = parasolid::getAxialFaceWorkplane(face)) return *axial;
    if (auto pointAndNormal = parasolid::faceInteriorPointAndNormal(face))
        return Workplane::fromOriginAndNormal(pointAndNormal->first, pointAndNormal->second);
    return std::nullopt;
}

std::optional<double4x4> FaceAlignInputManager::alignmentTransform(int movingFace, int targetFace) {
    const auto moving = faceWorkplane(movingFace);
    const auto target = faceWorkplane(targetFace);
    if (!moving || !target) return std::nullopt;
    // Read from right to left: the moving face's origin goes to zero, its normal turns against the
    // target's, and the result goes to the target's origin. With moving origin (0,0,5), target
    // origin (10,0,0) and both normals (0,0,1), the moving origin lands on (10,0,0) and its normal
    // becomes (0,0,-1), so the faces meet front to front.
    return translation(target->origin) * rotationBetweenDirections(moving->normal, -target->normal) *
           translation(-moving->origin);
}

void FaceAlignInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    const std::vector<ZephanId> faceIds = engine.selection->faces(false);
    entries.clear();
    if (faceIds.empty()) {
        if (gizmo) {
            clearManipulators();
            updateTemporaryDrawables();
            engine.bridge->showInputPanel(InputPanel{});
            gizmo.reset();
        }
        return;
    }
    setAlwaysExtend(true);
    // Keeps the order in which bodies first appear among the faces, which decides the roles: the
    // first body moves and the second is the target.
    std::vector<std::shared_ptr<ParasolidBodyElement>> distinct;
    for (ZephanId const& face : faceIds) {
        auto body = engine.database->perform([&face](std::shared_ptr<Database> const& document) {
            return document->findParasolidElementById(
                ZephanId(uint8_t(ZephanId::Type::Body), face.elementId, 0));
        });
        if (body && std::find(distinct.begin(), distinct.end(), body) == distinct.end()) distinct.push_back(body);
    }
    // Gathers the faces under their bodies. Faces A1, B1, A2 give entry A with A1 and A2, then
    // entry B with B1; a body for which the kernel confirms no face gets no entry.
    for (auto const& body : distinct) {
        BodyFaces entry{body, {}};
        for (ZephanId const& face : faceIds)
            if (parasolid::isFaceOfBody(int(face.topologyId), body->bodyTag)) entry.faces.push_back(face);
        if (!entry.faces.empty()) entries.push_back(std::move(entry));
    }
    // Two faces of one body make a single entry, so the alignment waits until a second body is
    // selected.
    if (entries.size() < 2) return;
    clickCommits = true;
    hoverSuspended = true;
    if (gizmo) {
        gizmo->setWorkplane(gizmoFrame);
    } else {
        // Only the first face of each of the first two bodies sets the alignment; further faces
        // and bodies have no part in it.
        const int moving = int(entries[0].faces[0].topologyId);
        const int target = int(entries[1].faces[0].topologyId);
        if (auto aligned = alignmentTransform(moving, target)) currentTransform = alignTransform = *aligned;
        const auto frame = faceWorkplane(moving);
        if (!frame) return;
        // The gizmo stands on the moving face where the alignment puts it, not where the body
        // still is in the model.
        gizmoFrame = frame->transformed(alignTransform);
        // Has to come before the preview is rebuilt below, since it fills movingDrawable, without
        // which rebuildPreview draws nothing.
        hideMovingBody();
        axialFace = parasolid::isAxialFace(moving);
        auto owner = std::weak_ptr<Manipulator3DDelegate>(shared_from_this());
        // An axial face gets only the Z distance id and any other face only X and Y. The panel
        // fields below make the same split, so each field has a matching id on the gizmo.
        gizmo = axialFace ? std::make_shared<TranslateGizmoManipulator3D>(0, 0, kZDistanceId, 0, gizmoFrame, owner)
                          : std::make_shared<TranslateGizmoManipulator3D>(kXDistanceId, kYDistanceId, 0, 0,
                                                                          gizmoFrame, owner);
        addManipulator(gizmo);
        InputPanel panel;
        if (axialFace) {
            panel.fields = {InputPanelField{Localization::localized("Z Distance"), FormatterType::Length, kZDistanceId}};
        } else {
            panel.fields = {InputPanelField{Localization::localized("X Distance"), FormatterType::Length, kXDistanceId},
                            InputPanelField{Localization::localized("Y Distance"), FormatterType::Length, kYDistanceId}};
        }
        panel.uniqueID = makeUniqueId();
        engine.bridge->showInputPanel(panel);
        engine.bridge->setFocusToUniqueInput(panel.fields.front().uniqueInputID);
    }
    rebuildPreview(alignTransform);
    updateTemporaryDrawables();
}

void FaceAlignInputManager::hideMovingBody() {
    auto& engine = Engine::shared();
    auto body = entries.front().body;
    {
        // The body's buffers are refreshed under the kernel hold before its drawing is taken, so
        // the preview starts from its current shape.
        KernelHold hold;
        body->generateVertexBuffers(false);
    }
    movingDrawable = std::make_shared<DrawableGeometry>();
    movingDrawable->append(body->drawable);
    engine.database->perform([&body](std::shared_ptr<Database> const& document) {
        // The body is left out of the rebuilt buffer; otherwise it would show at its old place as
        // well as in the preview.
        auto hidden = std::make_shared<std::set<std::shared_ptr<Element>>>();
        hidden->insert(body);
        document->rebuildGPUVertexBuffer(hidden);
    });
}

void FaceAlignInputManager::rebuildPreview(double4x4 const& T) {
    // Clearing comes before the check, so a call with no entries also removes an earlier preview.
    preview->clear();
    if (entries.empty() || !movingDrawable) return;
    preview->applyTransformSetElementIdAndAppend(toFloat4x4(T), entries.front().body->zephanId.elementId,
                                                 movingDrawable);
}

void FaceAlignInputManager::updateTemporaryDrawables() {
    auto& engine = Engine::shared();
    if (!engine.database) return;
    engine.database->perform([this](std::shared_ptr<Database> const& document) {
        {
            // The lock covers only the refill and is released before the GPU buffer is rebuilt.
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto& geometry = *document->temporaryDrawables->geometry;
            geometry.clear();
            geometry.append(preview);
            appendManipulatorGeometry(geometry);
        }
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

bool FaceAlignInputManager::updateTransform(double4x4 const& transform) {
    if (entries.size() < 2) return false;
    // The given motion is applied on top of the alignment and replaces the previous one rather
    // than adding to it: a shift of 3 followed by a call with 5 leaves the body 5 from its aligned
    // place, not 8.
    currentTransform = transform * alignTransform;
    rebuildPreview(currentTransform);
    updateTemporaryDrawables();
    return true;
}

// Neither argument is read: the redraw uses currentTransform as it stands, and a new motion
// arrives through updateTransform.
void FaceAlignInputManager::updateValue(int64_t, double) {
    rebuildPreview(currentTransform);
    updateTemporaryDrawables();
}

std::optional<Workplane> FaceAlignInputManager::workplaneForManipulator(std::shared_ptr<Manipulator3D> const&,
                                                                        Workplane const& current,
                                                                        TouchEvent const& event) {
    // An axial face offers no new workplane, nor does a tool without entries.
    if (axialFace || entries.empty()) return std::nullopt;
    auto const& body = entries.front().body;
    // The body is passed with its current motion, so the pointer is matched to where the preview
    // shows it.
    return OriginManipulatorHelper({{body, currentTransform, body->zephanId}}).workplaneAtPointer(current, event);
}

void FaceAlignInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    gizmo.reset();
    preview->clear();
    {
        // The buffers are regenerated before the display is restored. The model needs no reversal,
        // because the preview moved only a drawing.
        KernelHold hold;
        for (auto const& entry : entries) entry.body->generateVertexBuffers(false);
    }
    if (commitFrame) commitFrame->restoreDisplay();
}

bool FaceAlignInputManager::commit() {
    auto& engine = Engine::shared();
    finished = true;
    engine.selection->clear();
    clearManipulators();
    gizmo.reset();
    preview->clear();
    // Without two bodies there is no alignment to record: messages are cleared, the display
    // returns to the model and the tool still ends successfully.
    if (entries.size() < 2 || !commitFrame) {
        engine.bridge->setUIErrorMessage(std::nullopt);
        engine.bridge->setUIMessage(std::nullopt, std::nullopt);
        if (commitFrame) commitFrame->restoreDisplay();
        return true;
    }
    auto body = entries.front().body;
    // Copied before the field is reset on the next line; the operation below must carry the real
    // motion, not the identity.
    const double4x4 motion = currentTransform;
    currentTransform = double4x4::identity();
    const auto error = commitFrame->commit([body, motion](std::shared_ptr<Database> const&) {
        // A refused transform is reported as a result with no bodies and a message, which makes
        // the commit return false.
        if (!body->transform(motion))
            return BooleanOperationResult{{}, {}, Localization::localized("Modelling operation impossible")};
        return BooleanOperationResult{{body}, {}, std::nullopt};
    });
    return !error;
}

void FaceAlignInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Face face align"),
                                          Localization::localized("select faces to align"));
}

}  // namespace zp
