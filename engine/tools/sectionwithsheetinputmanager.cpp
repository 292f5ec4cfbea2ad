// Cutter choice, preview and commit of the section tool. Each preview makes the
// sheet, cuts, draws and goes back to the start mark under one document lock and
// one kernel hold; the elements' own drawables are never touched, so the return
// to the start mark needs no rewriting of the document.
#include "engine/tools/sectionwithsheetinputmanager.h"

#include "engine/atomicdatabase.h"
#include "engine/drawablegeometry.h"
#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/localization.h"
#include "engine/manipulator/arrowmanipulator3d.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/parasolidrendering.h"
#include "engine/parasolid/parasolidsection.h"
#include "engine/parasolid/parasolidsheets.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/selection.h"

#include <cmath>
#include <functional>
#include <mutex>
#include <utility>

namespace zp {

namespace {

using Kind = SectionWithSheetInputManager::CutterKind;
using Target = SectionWithSheetInputManager::Target;

std::string impossible() { return Localization::localized("Modelling operation impossible"); }
std::string nothingSplit() { return Localization::localized("Nothing was split: the cut does not pass through a body"); }
std::string squareTooSmall() {
    return Localization::localized("The square does not cross the whole body: drag its arrow to enlarge it");
}

// What a sheet is made from, copied so that the commit's operation holds no tool.
struct Cutter {
    Kind kind = Kind::None;
    std::shared_ptr<Workplane> plane;
    std::shared_ptr<Geometry2D> curve;
    double value = 0;

    // The sheets for one target, the cutting one first; empty when none can be made.
    // The caller holds the document lock and the kernel.
    std::vector<int> sheetsFor(Target const& target) const {
        switch (kind) {
        case Kind::Plane:
            if (auto sheet = parasolid::createPlanarSheetBody(plane, value, 0)) return {*sheet};
            return {};
        case Kind::SketchCurve: {
            if (!plane) return {};
            // The sign of the value picks the side of the sketch plane.
            const double3 direction = value < 0 ? -plane->normal : plane->normal;
            if (auto sheet = parasolid::createSheetBodyFromElement(curve, plane, direction, std::abs(value)))
                return {*sheet};
            return {};
        }
        case Kind::Face: {
            std::vector<int> tags;
            const auto sheets = parasolid::createSheetBodies(target.faces, true, value);
            for (auto const& sheet : *sheets)
                if (sheet) tags.push_back(sheet->bodyTag);
            return tags;
        }
        case Kind::None: break;
        }
        return {};
    }
};

// Whether the plane passes through the body while the square, half of whose side the
// value is, does not reach past it on every side: the kernel then cuts nothing.
bool squareShortOfBody(Cutter const& cutter, ParasolidBodyElement const& body) {
    if (cutter.kind != Kind::Plane || !cutter.plane) return false;
    const auto box = body.visibleBoundingBox(simd::convert<float>(cutter.plane->toLocal));
    // Drawn bodies are single precision: a face in the plane is not crossed by it.
    constexpr float kInPlane = 1e-7f;
    if (!box || !(box->min.z < -kInPlane && box->max.z > kInPlane)) return false;
    const double half = std::abs(cutter.value);
    return box->min.x < -half || box->max.x > half || box->min.y < -half || box->max.y > half;
}

// What a cut that failed tells the user, or none for a plane or curve that does not reach
// the body, which only leaves that body out.
std::optional<std::string> cutFailure(Cutter const& cutter, Target const& target, SplitBodyResult const& result) {
    if (squareShortOfBody(cutter, *target.body)) return squareTooSmall();
    if (result.missed && cutter.kind != Kind::Face) return std::nullopt;
    return result.missed ? nothingSplit() : result.error.value_or(impossible());
}

// The side of the plane cutter's square, as its arrow's label shows it.
std::string squareLabel(double halfSide) {
    const std::string side = Formatter::formatLengthFromMeters(2 * std::abs(halfSide));
    return side + " \u00d7 " + side;
}

void deleteSheets(std::vector<int> const& sheets) {
    for (int sheet : sheets) Engine::shared().kernel->deleteBody(sheet);
}

double3 mapPoint(double4x4 const& m, double3 p) { return (m * double4(p, 1.0)).xyz(); }

// A default plane's frame sits at the middle of its drawn square; the square of the
// cut is centred where the default planes meet, the origin of the visible work plane.
std::shared_ptr<Workplane> throughWorkplaneOrigin(std::shared_ptr<Workplane> const& plane) {
    if (!plane) return nullptr;
    const double3 meet = Engine::shared().getVisibleWorkplane().origin;
    const double3 onPlane = meet - simd::dot(meet - plane->origin, plane->normal) * plane->normal;
    return std::make_shared<Workplane>(Workplane::fromAxes(onPlane, plane->xAxis, plane->yAxis, plane->normal));
}

}  // namespace

SectionWithSheetInputManager::SectionWithSheetInputManager()
    : InputManagerWithSelection(
          SelectionFilter::Multiple | SelectionFilter::Face | SelectionFilter::SketchCurve | SelectionFilter::Plane,
          false),
      sheetPreview(std::make_shared<DrawableGeometry>()),
      frontPreview(std::make_shared<DrawableGeometry>()),
      backPreview(std::make_shared<DrawableGeometry>()) {
    const float3 selected = Engine::shared().configuration.bodySelectedColor.xyz();
    frontColor = float4(selected, 0.5f);
    backColor = float4(selected, 0.15f);
}

SectionWithSheetInputManager::~SectionWithSheetInputManager() = default;

std::shared_ptr<InputManager> SectionWithSheetInputManager::create() {
    auto tool = std::make_shared<SectionWithSheetInputManager>();
    tool->startCommitFrame();
    return tool;
}

void SectionWithSheetInputManager::showInputPanel() {
    // The space before the comma belongs to the text.
    Engine::shared().bridge->setUIMessage(Localization::localized("Section"),
                                          Localization::localized("select face of body to cut , or plane"));
}

void SectionWithSheetInputManager::selectionDidUpdate() {
    auto& engine = Engine::shared();
    Selection const& selection = *engine.selection;
    const auto curveIds = selection.sketchGeometryIds();
    const auto faceIds = selection.faces(true);
    const auto plane = curveIds.empty() && faceIds.empty() ? selection.plane() : nullptr;
    // A refusal answered the cutter picked before; it does not stand for this one.
    engine.setToolMessage(std::nullopt);
    targets.clear();
    sketchCurves.clear();
    cutterKind = Kind::None;
    if (curveIds.empty() && faceIds.empty() && !plane) return;
    setAlwaysExtend(true);
    if (!engine.database) return;

    // Curves before faces before a plane: a planar face alone cuts as a face.
    const Kind kind = !curveIds.empty() ? Kind::SketchCurve : !faceIds.empty() ? Kind::Face : Kind::Plane;
    std::optional<std::pair<double3, double3>> placement;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        switch (kind) {
        case Kind::SketchCurve:
            for (auto const& id : curveIds) {
                auto sketch = document->findSketchElementById(id);
                if (!sketch || !sketch->workplane) continue;
                auto curve = sketch->geometryWithId(id);
                if (!curve) continue;
                // The first curve cuts, on its own sketch's plane, and carries the arrow.
                if (sketchCurves.empty()) {
                    cutterPlane = sketch->workplane;
                    const auto middle = curve->pointAt(0.5);
                    const double3 at = middle ? mapPoint(cutterPlane->toWorld, {middle->x, middle->y, 0})
                                              : cutterPlane->origin;
                    placement = std::pair{at, cutterPlane->normal};
                }
                sketchCurves.push_back(curve);
            }
            break;
        case Kind::Face: {
            KernelHold hold;
            for (auto const& id : faceIds) {
                auto body = document->findParasolidElementById(id);
                if (!body) continue;
                bool known = false;
                for (auto const& target : targets) known = known || target.body == body;
                if (known || !parasolid::isFaceOfBody(int(id.topologyId), body->bodyTag)) continue;
                targets.push_back(Target{body, {id}});
            }
            if (!targets.empty())
                placement = targets.front().body->computePointAndVectorParallelToFaceOnAGenericeFaceEdge(
                    int(targets.front().faces.front().topologyId));
            break;
        }
        case Kind::Plane:
            cutterPlane = plane->id.type == uint8_t(ZephanId::Type::OriginPlane) ? throughWorkplaneOrigin(plane->workplane)
                                                                                  : plane->workplane;
            if (cutterPlane) placement = std::pair{cutterPlane->origin, cutterPlane->xAxis};
            break;
        case Kind::None: break;
        }
        if (kind == Kind::Face) return;
        const auto visible = document->getAllParasolidVisibleElements();
        for (auto const& body : *visible)
            if (body) targets.push_back(Target{body, {}});
    });
    cutterKind = kind;
    if (!placement || targets.empty()) return;

    const auto [position, direction] = *placement;
    auto labelFor = [](ArrowManipulator3D& handle, Kind cutter) {
        // The plane's square and the face's extension have no side; a swept curve has.
        handle.absoluteValue = cutter != Kind::SketchCurve;
        // The square's size is what the arrow sets there.
        handle.hideValueLabel = cutter != Kind::Plane;
        handle.labelText = cutter == Kind::Plane ? squareLabel : std::function<std::string(double)>{};
    };
    if (arrow) {
        // The arrow keeps its value; the next drag or value shows the new cut.
        labelFor(*arrow, kind);
        arrow->setOriginAndDirection(position, direction);
        updateTemporaryDrawables();
        return;
    }
    arrow = std::make_shared<ArrowManipulator3D>(kArrowId, position, direction, ArrowManipulator3D::Type::Plain,
                                                 std::weak_ptr<Manipulator3DDelegate>(shared_from_this()));
    labelFor(*arrow, kind);
    addManipulator(arrow);
    value = kind == Kind::Face ? faceDefault : planeDefault;
    // The arrow hands the value back, which makes the first preview. Picks go on until
    // the user sizes the cut: a click then commits.
    placingArrow = true;
    arrow->setValue(kArrowId, value);
    placingArrow = false;
    showPreview();
}

void SectionWithSheetInputManager::setInputValue(int64_t uniqueInputId, double newValue) {
    if (!(std::abs(newValue) >= kSmallestValue)) return;
    bool taken = false;
    for (auto const& manipulator : manipulators) {
        if (!manipulator || manipulator->uniqueInputId() != uniqueInputId) continue;
        // The arrow reports the value back: one preview per typed value.
        manipulator->setValue(uniqueInputId, newValue);
        taken = true;
    }
    if (!taken) updateValue(uniqueInputId, newValue);
}

void SectionWithSheetInputManager::updateValue(int64_t, double newValue) {
    if (!(std::abs(newValue) >= kSmallestValue)) {
        // Nothing changes: the arrow and its label stay at the value in force.
        if (arrow) {
            arrow->showValue(value);
            showPreview();
        }
        return;
    }
    value = newValue;
    if (!placingArrow) {
        clickCommits = true;
        hoverSuspended = true;
    }
    updatePreview();
}

void SectionWithSheetInputManager::updateOption(int64_t) { updatePreview(); }

void SectionWithSheetInputManager::updatePreview() {
    auto& engine = Engine::shared();
    sheetPreview->clear();
    frontPreview->clear();
    backPreview->clear();
    previewBodies = std::make_shared<std::set<std::shared_ptr<Element>>>();
    engine.setToolMessage(std::nullopt);
    if (cutterKind == Kind::None || !commitFrame || !engine.database) return;
    if (cutterKind == Kind::SketchCurve && sketchCurves.empty()) return;

    const Cutter cutter{cutterKind, cutterPlane, sketchCurves.empty() ? nullptr : sketchCurves.front(), value};
    auto& rendering = ParasolidRendering::shared();
    auto kernel = engine.kernel;
    std::optional<std::string> error;
    bool missedAll = true;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        KernelHold hold;
        std::vector<std::shared_ptr<ParasolidBodyElement>> front, back;
        for (auto const& target : targets) {
            const std::vector<int> sheets = cutter.sheetsFor(target);
            if (sheets.empty()) {
                // A face that gives no sheet ends the preview; a plane or curve skips the target.
                if (cutter.kind != Kind::Face) continue;
                error = impossible();
                break;
            }
            rendering.renderPreviewBody(std::make_shared<ParasolidBodyElement>(sheets.front()), sheetPreview, true,
                                        sheetColor);
            SplitBodyResult result = parasolid::splitBodyWithSheet(document, target.body, sheets.front());
            deleteSheets(sheets);
            if (result.error) {
                if (auto failure = cutFailure(cutter, target, result)) {
                    error = failure;
                    missedAll = false;
                }
                if (cutter.kind == Kind::Face) break;
                continue;
            }
            missedAll = false;
            // A cut whose sides do not pair up is not shown.
            if (result.frontBodies.size() != result.backBodies.size()) continue;
            front.insert(front.end(), result.frontBodies.begin(), result.frontBodies.end());
            back.insert(back.end(), result.backBodies.begin(), result.backBodies.end());
        }
        if (!(error && cutter.kind == Kind::Face)) {
            for (auto const& piece : back) {
                rendering.renderPreviewBody(piece, backPreview, true, backColor);
                previewBodies->insert(piece);
            }
            for (auto const& piece : front) {
                rendering.renderPreviewBody(piece, frontPreview, true, frontColor);
                previewBodies->insert(piece);
            }
        }
        kernel->gotoPmark(commitFrame->startMark());
    });
    // A plane or curve that reaches no body at all says so; one body it misses among
    // others it cuts is only left out.
    if (!error && missedAll) error = nothingSplit();
    engine.setToolMessage(error);
    showPreview();
}

void SectionWithSheetInputManager::showPreview() {
    auto& engine = Engine::shared();
    if (!engine.database) return;
    const auto handOver = std::exchange(previewBodies, nullptr);
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        {
            std::lock_guard lock(document->temporaryDrawables->mutex);
            auto& geometry = *document->temporaryDrawables->geometry;
            geometry.clear();
            appendManipulatorGeometry(geometry);
            geometry.append(backPreview);
            geometry.append(frontPreview);
            geometry.append(sheetPreview);
        }
        if (handOver) document->rebuildGPUVertexBuffer(handOver);
        document->rebuildGPUTemporaryVertexBuffer();
    });
}

// The arrow's hover and the view's zoom redraw without cutting again.
void SectionWithSheetInputManager::updateTemporaryDrawables() { showPreview(); }

bool SectionWithSheetInputManager::commit() {
    auto keep = shared_from_this();
    finished = true;
    auto& engine = Engine::shared();
    engine.selection->clear();
    clearManipulators();
    arrow.reset();
    if (!commitFrame) return true;
    const bool noCutter = cutterKind == Kind::None || (cutterKind == Kind::SketchCurve && sketchCurves.empty());
    if (targets.empty() || noCutter) {
        commitFrame->restoreDisplay();
        return true;
    }
    const Cutter cutter{cutterKind, cutterPlane, sketchCurves.empty() ? nullptr : sketchCurves.front(), value};
    const auto cutTargets = targets;
    // The new pieces reach the document through the change lists when the command runs.
    auto operation = [cutter, cutTargets](std::shared_ptr<Database> const& document) {
        BooleanOperationResult outcome;
        std::optional<std::string> lastError;
        bool failed = false;
        for (auto const& target : cutTargets) {
            const std::vector<int> sheets = cutter.sheetsFor(target);
            if (sheets.empty()) {
                if (cutter.kind == Kind::Face) lastError = impossible(), failed = true;
                continue;
            }
            SplitBodyResult result = parasolid::splitBodyWithSheet(document, target.body, sheets.front());
            deleteSheets(sheets);
            if (result.error) {
                // A cut that leaves the body whole is told as such, not as a failure; a
                // square too small for the body it lies across says what to do.
                const auto failure = cutFailure(cutter, target, result);
                lastError = failure.value_or(nothingSplit());
                failed = failed || failure.has_value();
                // A face cutter stops at its failure; the frame goes back to the start mark.
                if (cutter.kind == Kind::Face) {
                    outcome.error = lastError;
                    return outcome;
                }
                continue;
            }
            outcome.modifiedBodies.push_back(target.body);
            outcome.newBodies.insert(outcome.newBodies.end(), result.newBodies.begin(), result.newBodies.end());
        }
        // Nothing cut is a refusal that says why, not an empty command.
        if (outcome.modifiedBodies.empty()) outcome.error = failed ? lastError.value_or(impossible()) : nothingSplit();
        return outcome;
    };
    return !commitFrame->commit(operation);
}

void SectionWithSheetInputManager::cancel() {
    finished = true;
    Engine::shared().selection->clear();
    clearManipulators();
    arrow.reset();
    if (commitFrame) commitFrame->restoreDisplay();
}

}  // namespace zp
