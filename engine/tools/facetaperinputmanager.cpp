// The taper tool's targets, hinge, gizmo, previews and commit; the kernel work and
// the do/undo pair come from the commit frame. A hinge that fixes no direction
// never reaches the kernel: NaN there would turn the faces about nothing.
#include "engine/tools/facetaperinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/parasolid/closededgeplane.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/tools/bodyfaces.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/tools/selection.h"
#include "engine/tools/selectionresults.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

using Targets = std::vector<FaceTaperInputManager::BodyFacesAndEdges>;

// Changes nothing: naming the bodies as modified is enough for the frame to show them as they
// stand.
BooleanOperationResult targetBodies(Targets const& targets) {
    BooleanOperationResult result;
    for (auto const& target : targets) result.modifiedBodies.push_back(target.body);
    return result;
}

// Targets, direction and angle are held by value, so preview and commit run the same work whatever
// happens to the tool's fields meanwhile. The first refusal ends the run, and its error is
// returned beside the bodies already turned.
CommitFrame::Operation tapering(Targets targets, double3 direction, double angle) {
    return [targets = std::move(targets), direction, angle](std::shared_ptr<Database> const&) {
        BooleanOperationResult result;
        for (auto const& target : targets) {
            if (auto refused = target.body->faceTaper(target.faces, target.edges, direction, angle)) {
                result.error = refused;
                return result;
            }
            result.modifiedBodies.push_back(target.body);
        }
        return result;
    };
}

// One record per body holding both selected faces and selected edges, bodies in the
// order of their first face.
Targets targetsOf(FacesAndEdges const& picked) {
    // A body with selected faces but no selected edge of its own is dropped. With faces on bodies
    // A and B and one edge on A, only A becomes a target.
    Targets targets;
    for (auto& grouped : groupFacesByBody(picked.faces)) {
        std::vector<ZephanId> edges;
        {
            KernelHold hold;
            // An edge must match the body's element id and also belong to the kernel body under
            // that id; a repeated edge is kept once, and selection order decides which one comes
            // first as the hinge.
            for (auto const& edge : picked.edges)
                if (edge.elementId == grouped.body->zephanId.elementId &&
                    parasolid::isEdgeOfBody(int(edge.topologyId), grouped.body->bodyTag) &&
                    std::find(edges.begin(), edges.end(), edge) == edges.end())
                    edges.push_back(edge);
        }
        if (!edges.empty()) targets.push_back({grouped.body, std::move(grouped.faces), std::move(edges)});
    }
    return targets;
}

bool finite(double3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Splits on whether the hinge's end points differ. A straight pull direction comes from the part
// of the point's offset that lies across the line between them; a closed edge, whose ends
// coincide, takes its direction from its plane instead.
std::optional<FaceTaperInputManager::Hinge> FaceTaperInputManager::hingeFor(double3 facePoint, int edge) {
    const auto ends = parasolid::edgeEndPoints(edge);
    if (ends.empty() || !finite(facePoint)) return std::nullopt;
    const double3 p0 = ends.front(), p1 = ends.back();
    const double span = simd::length(p0 - p1);
    if (span >= kDegenerateLength && std::isfinite(span)) {
        // With ends (0,0,0) and (10,0,0) and a face point (5,3,0), d is (-1,0,0), the offset along
        // it is (5,0,0), across is (0,3,0) and the pull is (0,1,0). The frame's normal is then
        // (1,0,0), along the hinge.
        const double3 d = (p0 - p1) / span;
        const double3 v = facePoint - p0;
        const double3 across = v - d * simd::dot(v, d);
        const double reach = simd::length(across);
        // A face point on the hinge line leaves nothing across it. The comparison is written
        // negated so that NaN, which fails each ordering test, is refused too.
        if (!(reach >= kDegenerateLength) || !std::isfinite(reach)) return std::nullopt;
        const double3 n = across / reach;
        return Hinge{n, Workplane::fromOriginXAxisAndNormal(facePoint, n, -d)};
    }
    // A closed hinge: pull along its plane's normal, the ring about its nearest tangent.
    auto plane = parasolid::closedPlanarEdge(edge, facePoint);
    if (!plane) return std::nullopt;
    // The sign tells which side of the hinge plane the face point is on: with normal (0,0,1) and
    // the point 4 below the plane, side is -4 and the pull becomes (0,0,-1).
    const double side = simd::dot(facePoint - plane->nearest, plane->normal);
    // A face point lying in the hinge's own plane gives no side to pull towards.
    if (!(std::abs(side) >= kDegenerateLength)) return std::nullopt;
    const double3 n = side > 0 ? plane->normal : -plane->normal;
    return Hinge{n, Workplane::fromOriginXAxisAndNormal(facePoint, n, -plane->tangent)};
}

FaceTaperInputManager::FaceTaperInputManager()
    : InputManagerWithSelection(SelectionFilter::Multiple | SelectionFilter::Face | SelectionFilter::Edge, false) {}

std::shared_ptr<InputManager> FaceTaperInputManager::create() {
    auto tool = std::make_shared<FaceTaperInputManager>();
    tool->startCommitFrame();
    return tool;
}

void FaceTaperInputManager::showInputPanel() {
    Engine::shared().bridge->setUIMessage(Localization::localized("Taper Face"),
                                          Localization::localized("select faces and edge to taper"));
}

// The manipulators go before the redraw, so the pushed drawables no longer contain the ring.
// Without a gizmo nothing is done and the panel is left alone.
void FaceTaperInputManager::removeGizmo() {
    if (!gizmo) return;
    clearManipulators();
    updateTemporaryDrawables();
    Engine::shared().bridge->showInputPanel(InputPanel{});
    gizmo.reset();
}

// Emptying targets makes updateValue return early and sends commit to cancel, so no angle can be
// applied to this selection. The display is restored because the bodies were already put into the
// preview.
void FaceTaperInputManager::refuseHinge() {
    targets.clear();
    removeGizmo();
    if (commitFrame) commitFrame->restoreDisplay();
    hingeRefused = true;
    Engine::shared().setToolMessage(Localization::localized("Modelling operation impossible"));
}

void FaceTaperInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    const FacesAndEdges picked = engine.selection->facesAndEdges(false);
    setAlwaysExtend(true);
    if (picked.faces.empty() || picked.edges.empty()) {
        removeGizmo();
        return;
    }
    targets = targetsOf(picked);
    // Faces and hinge on different bodies: no target (a gizmo from before stays).
    if (targets.empty() || !commitFrame) return;
    // The bodies as they stand; the angle still waits for a value.
    commitFrame->preview([shown = targets](std::shared_ptr<Database> const&) { return targetBodies(shown); },
                         std::nullopt, false);

    auto const& first = targets.front();
    std::optional<std::pair<double3, double3>> inside;
    std::optional<Hinge> hinge;
    {
        // hingeFor expects its caller to hold the kernel, so one hold spans both queries.
        KernelHold hold;
        inside = first.body->faceInteriorPointAndNormal(int(first.faces.front().topologyId));
        if (inside) hinge = hingeFor(inside->first, int(first.edges.front().topologyId));
    }
    if (!inside) {
        updateTemporaryDrawables();
        return;
    }
    if (!hinge) return refuseHinge();
    // The message is taken down only if refuseHinge put it up, so messages from elsewhere are not
    // cleared here.
    if (hingeRefused) {
        hingeRefused = false;
        engine.setToolMessage(std::nullopt);
    }
    pullDirection = hinge->pullDirection;
    // A moved ring keeps its panel and the angle in force; a new one starts at zero, so a commit
    // before any value has been accepted changes nothing.
    if (gizmo) {
        gizmo->setWorkplane(hinge->gizmoFrame);
    } else {
        gizmo = std::make_shared<RotateGizmoManipulator3D>(0, 0, kAngleId, 0, hinge->gizmoFrame,
                                                           std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
        addManipulator(gizmo);
        angle = 0;
        engine.bridge->showInputPanel(InputPanel{
            {InputPanelField{Localization::localized("Angle"), FormatterType::Angle, kAngleId}}, makeUniqueId()});
        engine.bridge->setFocusToUniqueInput(kAngleId);
    }
    updateTemporaryDrawables();
}

// A value below the threshold, or NaN, is ignored and the last accepted angle stays in force. It
// does not bring the untapered bodies back.
void FaceTaperInputManager::updateValue(int64_t, double value) {
    if (!(std::abs(value) >= kZeroAngle) || !commitFrame || targets.empty()) return;
    clickCommits = true;
    hoverSuspended = true;
    // A refusal is shown by the frame; the screen keeps the last good preview, and the ring
    // and its label the angle in force.
    if (commitFrame->preview(tapering(targets, pullDirection, value), std::nullopt, false)) {
        if (gizmo) gizmo->showValue(kAngleId, angle);
        updateTemporaryDrawables();
        return;
    }
    // Reached only after every target took the taper, which keeps angle equal to what the commit
    // can repeat.
    angle = value;
    updateTemporaryDrawables();
}

// The matrix is not used: the angle comes in through updateValue, and this call only redraws the
// manipulator.
bool FaceTaperInputManager::updateTransform(double4x4 const&) {
    updateTemporaryDrawables();
    return true;
}

void FaceTaperInputManager::updateTemporaryDrawables() {
    if (commitFrame) commitFrame->pushTemporary([this](DrawableGeometry& into) { appendManipulatorGeometry(into); });
}

// With no accepted angle or no targets the tool ends as a cancel and still reports true, since
// nothing was refused.
bool FaceTaperInputManager::commit() {
    finished = true;
    if (std::abs(angle) >= kZeroAngle && !targets.empty()) {
        Engine::shared().selection->clear();
        return createTaper(pullDirection, angle);
    }
    cancel();
    return true;
}

// The ring is removed before the commit runs. A zero angle or a missing frame returns true with
// nothing recorded.
bool FaceTaperInputManager::createTaper(double3 direction, double taperAngle) {
    if (!(std::abs(taperAngle) >= kZeroAngle) || !commitFrame) return true;
    clearManipulators();
    gizmo.reset();
    return !commitFrame->commit(tapering(targets, direction, taperAngle));
}

void FaceTaperInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    gizmo.reset();
    if (commitFrame) commitFrame->restoreDisplay();
}

}  // namespace zp
