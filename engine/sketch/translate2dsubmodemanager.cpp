// Moving and copying sketch curves with the translate gizmo: placement, handle
// drags, typed values, hiding during drags, drawing and the commit.
#include "engine/sketch/translate2dsubmodemanager.h"

#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/boundingbox2d.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/geometry2d/intersection2d.h"
#include "engine/localization.h"
#include "engine/manipulator/gizmopicking.h"
#include "engine/manipulator/symbol3d.h"
#include "engine/sketch/sketchcommandsupport.h"
#include "engine/sketch/sketchconstants.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/makeuniqueid.h"
#include "engine/undomanager.h"

#include <algorithm>
#include <cmath>

namespace zp {

namespace {

Bridge& bridge() { return *Engine::shared().bridge; }

double3 direction3(double4x4 const& m, double3 v) { return (m * double4(v, 0.0)).xyz(); }

double4x4 translation(double3 v) {
    double4x4 m = double4x4::identity();
    m[3] = double4(v, 1.0);
    return m;
}

// The drawable's triangles placed by the model matrix, drawn over the scene.
void appendMesh(DrawableGeometry& into, std::shared_ptr<Symbol3D> const& mesh, float4x4 const& model) {
    if (!mesh || !mesh->triangles) return;
    for (auto triangle : *mesh->triangles) {
        triangle.p0 = (model * float4(triangle.p0, 1)).xyz();
        triangle.p1 = (model * float4(triangle.p1, 1)).xyz();
        triangle.p2 = (model * float4(triangle.p2, 1)).xyz();
        into.append(triangle);
    }
}

}  // namespace

Translate2dSubModeManager::Translate2dSubModeManager(std::weak_ptr<InputManager> owner,
                                                     std::shared_ptr<SketchElement> sketch)
    : InputSubModeManager(std::move(owner), std::move(sketch),
                          sketch_pick::Curves | sketch_pick::Regions | sketch_pick::Base) {
    const char* looks[3] = {"", "-active", "-hover"};
    for (int i = 0; i < 3; ++i) {
        arrowMeshes[i] = loadGizmoSymbol3D(std::string("up-arrow-manipulator") + looks[i], {0, 100});
        originMeshes[i] = loadGizmoSymbol3D(std::string("origin-manipulator") + looks[i], {0, 0});
    }
}

Translate2dSubModeManager::~Translate2dSubModeManager() = default;

void Translate2dSubModeManager::showOptions() {
    bridge().showOptionsIcons({OptionIcon{Localization::localized("Copy elements"), "copy-element", kCopyOption}});
    bridge().setUIMessage(Localization::localized("Translate"), Localization::localized("Select elements to translate"));
}

// --- the curves held and the gizmo's place ------------------------------------------------------

void Translate2dSubModeManager::selectionDidUpdate(std::vector<ZephanId> const& ids) {
    if (!sketch || !sketch->workplane) return;
    setAdditiveSelection(true);
    if (ids.empty()) {
        Engine::shared().database->perform([](std::shared_ptr<Database> const& document) {
            {
                std::lock_guard lock(document->temporaryDrawables->mutex);
                document->temporaryDrawables->geometry->clear();
            }
            document->rebuildGPUTemporaryVertexBuffer();
        });
        return;
    }
    editedCurves.clear();
    double2 corner{INFINITY, INFINITY};
    auto hold = [&](std::shared_ptr<Geometry2D> const& curve) {
        if (!curve || !editedCurves.insert(curve).second) return;
        const auto box = computeGeometryBoundingBox(*curve, 0, 1, 10);
        corner = {std::min(corner.x, box.first.x), std::min(corner.y, box.first.y)};
    };
    for (ZephanId const& id : ids) {
        if (id.type == uint8_t(ZephanId::Type::Contour)) {
            auto contours = sketch->contoursWithId(id);
            if (contours->empty()) continue;
            for (auto const& piece : contours->front().curves) {
                ZephanId curveId = piece->zephanId;
                curveId.type = uint8_t(ZephanId::Type::SketchGeometry);
                hold(sketch->geometryWithId(curveId));
            }
        } else if (id.type == uint8_t(ZephanId::Type::SketchGeometry)) {
            hold(sketch->geometryWithId(id));
        }
    }
    if (editedCurves.empty() || !std::isfinite(corner.x) || !std::isfinite(corner.y)) return;
    gizmoOrigin = toWorld(corner);
    overlayDirty = true;
    rebuildPreviews();
    bridge().selectElements(ids);
}

double3 Translate2dSubModeManager::worldTranslation() const {
    return direction3(workplane.toWorld, {handles[0].value, handles[1].value, 0});
}

void Translate2dSubModeManager::rebuildPreviews() {
    planeTransform = translation({handles[0].value, handles[1].value, 0});
    previewTransform = workplane.toWorld * planeTransform * workplane.toLocal;
    editedPreviews.clear();
    for (auto const& curve : editedCurves) editedPreviews.insert(curve->transformClone(planeTransform));
    rebuildPreviewFills();
    redraw();
}

void Translate2dSubModeManager::rebuildPreviewFills() {
    previewFills.clear();
    std::set<ZephanId, ZephanIdOrder> moved;
    for (auto const& curve : editedCurves) moved.insert(curve->zephanId);
    const float4x4 place = simd::convert<float>(previewTransform * workplane.toWorld);
    auto at = [&](float2 p) { return (place * float4(p.x, p.y, 0, 1)).xyz(); };
    const float4 color = Engine::shared().configuration.contourColor;
    for (Contour const& contour : sketch->contours)
        if (SketchElement::boundedOnlyBy(contour, moved))
            for (ContourTesselatorMeshTriangle const& t : contour.triangles)
                previewFills.push_back(MeshContourTriangle{at(t.p0), at(t.p1), at(t.p2), color, kSketchNoEntity});
}

// --- handles -------------------------------------------------------------------------------------------

int32_t Translate2dSubModeManager::hitHandle(TouchEvent const& event) const {
    if (!gizmoOrigin) return 0;
    int32_t best = 0;
    double nearest = INFINITY;
    for (int32_t i = 0; i < 3; ++i) {
        auto const& mesh = i < 2 ? arrowMeshes[0] : originMeshes[0];
        auto hit = pickGizmoSymbol3D(mesh, handles[size_t(i)].modelMatrix, event, event.rayDirection,
                                     event.pickTolerance);
        if (hit && *hit < nearest) {
            nearest = *hit;
            best = i + 1;
        }
    }
    return best;
}

std::optional<double> Translate2dSubModeManager::arrowDistance(int32_t handle, TouchEvent const& event) const {
    if (!gizmoOrigin || (handle != 1 && handle != 2)) return std::nullopt;
    const double3 axis = simd::normalize(handle == 1 ? workplane.xAxis : workplane.yAxis);
    auto p = nearestPointOnLineFromAnotherLine(*gizmoOrigin, axis, event.rayOrigin, simd::normalize(event.rayDirection));
    if (!p) return std::nullopt;
    const double step = Engine::shared().grid.step / 10.0;
    const double length = simd::distance(*p, *gizmoOrigin);
    const double n = step > 0 && std::isfinite(step) ? std::round(length / step) * step : length;
    return (simd::dot(*gizmoOrigin - *p, axis) > 0 ? -n : n) - grabOffset;
}

void Translate2dSubModeManager::showArrowPanel(int64_t fieldId) {
    if (fieldId != kXField && fieldId != kYField) {
        bridge().showInputPanel(InputPanel{});
        return;
    }
    InputPanel panel;
    panel.fields.push_back({Localization::localized("Distance"), FormatterType::Length, fieldId});
    panel.uniqueID = makeUniqueId();
    bridge().showInputPanel(panel);
    bridge().setValueToUniqueInput(fieldId, handles[fieldId == kXField ? 0 : 1].value);
    bridge().setFocusToUniqueInput(fieldId);
}

void Translate2dSubModeManager::hideCurves(bool dropKeyPoints) {
    if (curvesHidden && keyPointsHidden) return;
    curvesHidden = true;
    if (dropKeyPoints) keyPointsHidden = true;
    std::vector<ZephanId> ids;
    for (ZephanId const& id : selectedIds()) {
        if (id.type == uint8_t(ZephanId::Type::Contour)) {
            for (ZephanId const& curveId : expandIds(*sketch, {id}).ids) ids.push_back(curveId);
        } else {
            ids.push_back(id);
        }
    }
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) {
        for (ZephanId const& id : ids) {
            if (dropKeyPoints)
                sketch->hideGeometry(id);
            else
                sketch->hiddenGeometryIds.insert(id);
        }
        sketch->generateVertexBuffers(false);
        document->rebuildGPUVertexBuffer();
    });
}

void Translate2dSubModeManager::dragOrigin(TouchEvent const& event, bool starting) {
    if (starting) bridge().showInputPanel(InputPanel{});
    auto snapped = snapPoint(event);
    if (!snapped) {
        snap.reset();
        points.dropLivePoint();
        return;
    }
    points.setLivePoint(snapped->point);
    snap = snapped;
    if (snapped->kind == SketchSnap::KeyPoint) {
        const bool known = std::any_of(rememberedKeyPoints.begin(), rememberedKeyPoints.end(), [&](SketchSnap const& k) {
            return k.kind == SketchSnap::KeyPoint && k.curveId == snapped->curveId &&
                   simd::distance(k.point, snapped->point) < kSketchSamePoint;
        });
        if (!known) rememberedKeyPoints.push_back(*snapped);
    }
    // The translated handle lands under the pointer.
    gizmoOrigin = toWorld(snapped->point) - worldTranslation();
    overlayDirty = true;
}

bool Translate2dSubModeManager::dragBegan(TouchEvent const& event) {
    if (editedCurves.empty()) return false;
    const int32_t hit = hitHandle(event);
    if (hit == 0) return false;
    grabOffset = 0;
    activeHandle = hit;
    if (hit < 3) {
        Handle& arrow = handles[size_t(hit - 1)];
        focusedInputId = arrow.inputId;
        if (auto d = arrowDistance(hit, event)) {
            showArrowPanel(arrow.inputId);
            grabOffset = *d - arrow.value;
        }
    } else {
        dragOrigin(event, true);
    }
    pickingEnabled = false;
    if (!bridge().isOptionIconActive(kCopyOption)) hideCurves(hit < 3);
    return true;
}

bool Translate2dSubModeManager::dragMoved(TouchEvent const& event) {
    if (activeHandle == 0) return false;
    if (activeHandle < 3) {
        Handle& arrow = handles[size_t(activeHandle - 1)];
        if (auto d = arrowDistance(activeHandle, event)) {
            arrow.value = *d;
            overlayDirty = true;
            bridge().setValueToUniqueInput(arrow.inputId, arrow.value);
            rebuildPreviews();
        }
    } else {
        dragOrigin(event, false);
    }
    redraw();
    return true;
}

bool Translate2dSubModeManager::dragEnded(TouchEvent const&) {
    snap.reset();
    rememberedKeyPoints.clear();
    return true;
}

void Translate2dSubModeManager::pointerClick(TouchEvent const& event) {
    if (dragBegan(event)) {
        overlayDirty = true;
        redraw();
        return;
    }
    if (labelPosition && isNearRay(event, *labelPosition)) {
        bridge().showKeypad(focusedInputId);
        return;
    }
    InputSubModeManager::pointerClick(event);
}

void Translate2dSubModeManager::pointerMoved(TouchEvent const& event) {
    InputSubModeManager::pointerMoved(event);
    if (!editedCurves.empty()) {
        hoveredHandle = 0;
        if (const int32_t hit = hitHandle(event)) {
            focusedInputId = handles[size_t(hit - 1)].inputId;
            if (hit != activeHandle) hoveredHandle = hit;
        }
    }
    overlayDirty = true;
    redraw();
}

// --- values and options ----------------------------------------------------------------------------------

void Translate2dSubModeManager::updateValue(int64_t fieldId, double value) {
    if (fieldId == kXField) handles[0].value = value;
    if (fieldId == kYField) handles[1].value = value;
    if (fieldId != 0) {
        bridge().setValueToUniqueInput(fieldId, value);
        overlayDirty = true;
    }
    rebuildPreviews();
}

void Translate2dSubModeManager::updateOption(int64_t) {
    if (bridge().isOptionIconActive(kCopyOption)) {
        showHiddenSketchCurves(sketch);
        curvesHidden = keyPointsHidden = false;
    } else {
        hideCurves(true);
    }
    redraw();
}

// --- drawing ----------------------------------------------------------------------------------------------

std::shared_ptr<AtomicDrawableGeometry> Translate2dSubModeManager::overlayDrawable() {
    if (!overlayDirty) return overlay;
    overlayDirty = false;
    std::lock_guard lock(overlay->mutex);
    DrawableGeometry& into = *overlay->geometry;
    into.clear();
    labelPosition.reset();
    if (!gizmoOrigin || editedCurves.empty()) return overlay;
    auto const& view = Engine::shared().viewWorkplane;
    const double3 origin = *gizmoOrigin + worldTranslation();
    for (int i = 0; i < 2; ++i) {
        Handle& arrow = handles[size_t(i)];
        const double3 axis = i == 0 ? workplane.xAxis : workplane.yAxis;
        double3 up = -view.normal;
        // Seen end-on the arrow takes the screen's up, so it still has a frame.
        if (simd::length(simd::cross(simd::normalize(axis), simd::normalize(up))) < 1e-6) up = view.yAxis;
        arrow.modelMatrix = gizmoMatrix(Workplane::fromOriginNormalAndUp(origin, axis, up));
        const int look = activeHandle == i + 1 ? 1 : hoveredHandle == i + 1 ? 2 : 0;
        appendMesh(into, arrowMeshes[look], arrow.modelMatrix);
        if (activeHandle == i + 1 && arrow.inputId != 0) {
            const float3 label = (arrow.modelMatrix * float4(0, 0, 800, 1)).xyz();
            labelPosition = std::make_unique<double3>(simd::convert<double>(label));
            bridge().setPositionToUniqueInput(arrow.inputId, label);
            into.append(MeshToolTip{label, Formatter::formatLengthFromMeters(arrow.value)});
        }
    }
    const Workplane facing = Workplane::fromOriginAndNormal(origin, -view.normal);
    handles[2].modelMatrix = gizmoMatrix(Workplane::fromOriginNormalAndUp(origin, facing.normal, facing.yAxis));
    const int look = activeHandle == 3 ? 1 : hoveredHandle == 3 ? 2 : 0;
    appendMesh(into, originMeshes[look], handles[2].modelMatrix);
    return overlay;
}

// --- confirming and cancelling ------------------------------------------------------------------------------

void Translate2dSubModeManager::confirm() {
    if (!editedCurves.empty()) {
        updateDatabase();
        editedCurves.clear();
    }
    pickingEnabled = true;
    clearToolSelection();
    bridge().setUIMessage(std::nullopt, std::nullopt);
    bridge().setUIErrorMessage(std::nullopt);
    // The switch releases this sub-mode: nothing of it is touched afterwards.
    Engine::shared().setSubMode(input_submode::Default);
}

InputSubmode Translate2dSubModeManager::cancel() {
    clearHighlight();
    clearToolSelection();
    pickingEnabled = true;
    showHiddenSketchCurves(sketch);
    editedCurves.clear();
    editedPreviews.clear();
    previewFills.clear();
    bridge().setUIMessage(std::nullopt, std::nullopt);
    bridge().setUIErrorMessage(std::nullopt);
    return input_submode::Default;
}

void Translate2dSubModeManager::updateDatabase() {
    auto& engine = Engine::shared();
    if (!sketch || !engine.undoManager) return;
    const bool copying = bridge().isOptionIconActive(kCopyOption);
    std::vector<ZephanId> moved;
    std::vector<std::shared_ptr<Geometry2D>> copies;
    for (auto const& curve : editedCurves) {
        moved.push_back(curve->zephanId);
        if (copying) copies.push_back(curve->clone());
    }
    const double3 v{handles[0].value, handles[1].value, 0};
    auto target = sketch;
    std::weak_ptr<InputManager> tool = owner;
    engine.undoManager->addUndoOperation(
        [target, tool, moved, copies, forward = translation(v)](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            for (ZephanId const& id : moved) target->transformGeometry(id, forward);
            for (auto const& copy : copies) {
                // The copy's id is fixed on the first run and kept by redo.
                target->assignId(copy);
                auto placed = copy->clone();
                placed->zephanId = copy->zephanId;
                target->addGeometry(placed);
            }
            finishSketchCommand(*document, target, tool);
        },
        [target, tool, moved, copies, back = translation(-v)](std::shared_ptr<Database> const& document) {
            target->visibility = Element::Visible;
            for (ZephanId const& id : moved) target->transformGeometry(id, back);
            for (auto const& copy : copies) target->removeGeometry(copy->zephanId);
            finishSketchCommand(*document, target, tool);
        });
}

}  // namespace zp
