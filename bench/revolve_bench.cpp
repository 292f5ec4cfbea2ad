// Revolve costs: one preview as the revolve tool runs it on every drag step (back to
// the start mark, spin a quarter ring groove, cut it from a 500-face plate, draw the
// plate finely, push); the spin and cut alone beside the same called on OCCT directly,
// so the figure to read is the ratio (goal at most 1.2); the kernel runs one typed value
// takes through the tool (goal one, so as long as a drag step); a rotate gizmo rebuild and pick (goal under 200 us).
#include "bench/quickrun.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/manipulator/rotategizmomanipulator3d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/commitframe.h"
#include "engine/tools/revolveinputmanager.h"
#include "engine/tools/selection.h"
#include "kernel/pk.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <numbers>
#include <vector>

namespace {

using namespace zp;

// The plate of the extrude benchmarks: 494 holes of 3 mm in 400 x 300 x 10 mm.
const int kHolesX = bench::sized(26, 4), kHolesY = bench::sized(19, 3);
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kHole = 0.003;
// The groove: a 2 x 7 mm section 2 to 4 mm from a vertical axis between four holes,
// from 5 mm up to above the top face, turned a quarter of a turn.
const double kAxisX = 1.5 * kX / (kHolesX + 1), kAxisY = 1.5 * kY / (kHolesY + 1);
constexpr double kInner = 0.002, kOuter = 0.004, kBottom = 0.005, kTop = 0.012;
constexpr double kTurn = std::numbers::pi / 2;

std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY; ++j)
            out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kHole});
    return out;
}

void startDocumentWithPlate() {
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.clearDatabase();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    auto element = std::make_shared<ParasolidBodyElement>(plate);
    element->visibility = Element::Visible;
    element->generateVertexBuffers(false);
    engine.database->perform([&](std::shared_ptr<Database> const& db) { db->append(element); });
}

// The groove's section on the vertical plane through the axis, x along world x.
std::shared_ptr<ContourAxisAndWorkplane> grooveInput() {
    auto input = std::make_shared<ContourAxisAndWorkplane>();
    input->workplanes.push_back(
        std::make_shared<Workplane>(Workplane::fromAxes({kAxisX, kAxisY, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0})));
    const double2 corners[] = {{kInner, kBottom}, {kOuter, kBottom}, {kOuter, kTop}, {kInner, kTop}};
    Contour section;
    for (int i = 0; i < 4; ++i) section.addCurve(std::make_shared<Segment2D>(corners[i], corners[(i + 1) % 4]));
    input->contours.push_back(section);
    input->axisOrigin = {kAxisX, kAxisY, 0};
    input->axisDirection = {0, 0, 1};
    return input;
}

void BM_RevolvePreviewPerDragStepAgainst500Faces(benchmark::State& state) {
    startDocumentWithPlate();
    auto input = grooveInput();
    CommitFrame frame;
    const CommitFrame::Operation operation = [&](std::shared_ptr<Database> const& document) {
        return parasolid::revolveWithBoolean(input->contours, input->workplanes, input->axisOrigin,
                                             input->axisDirection, kTurn, BooleanMode::subtract,
                                             document->getAllParasolidVisibleElements());
    };
    for (auto _ : state) {
        if (frame.preview(operation)) state.SkipWithError("the preview failed");
        frame.pushTemporary();
    }
    Engine::shared().clearDatabase();
}
BENCHMARK(BM_RevolvePreviewPerDragStepAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();

// The spin and cut alone, without drawing: the layer, then OCCT on the same shapes.
void BM_LayerRevolveAndCutAgainst500Faces(benchmark::State& state) {
    startDocumentWithPlate();
    auto input = grooveInput();
    auto targets = Engine::shared().database->perform(
        [](std::shared_ptr<Database> const& document) { return document->getAllParasolidVisibleElements(); });
    int start = 0;
    PK_PARTITION_make_pmark_2(Engine::shared().parasolid.partition, nullptr, &start);
    for (auto _ : state) {
        pkx::PmarkGotoResults back;
        PK_PMARK_goto_2(start, nullptr, &back);
        PK_MEMORY_free(back.new_entities);
        PK_MEMORY_free(back.modified);
        PK_MEMORY_free(back.deleted);
        auto result = parasolid::revolveWithBoolean(input->contours, input->workplanes, input->axisOrigin,
                                                    input->axisDirection, kTurn, BooleanMode::subtract, targets);
        if (result.error || result.modifiedBodies.size() != 1) state.SkipWithError("the groove was not cut");
    }
    Engine::shared().clearDatabase();
}
BENCHMARK(BM_LayerRevolveAndCutAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OcctRevolAndCutAgainst500Faces(benchmark::State& state) {
    const std::vector<double> h = holes();
    const double mm = 1000;
    BRepBuilderAPI_MakePolygon outline(gp_Pnt(0, 0, 0), gp_Pnt(kX * mm, 0, 0), gp_Pnt(kX * mm, kY * mm, 0),
                                       gp_Pnt(0, kY * mm, 0), true);
    BRepBuilderAPI_MakeFace face(outline.Wire(), true);
    for (size_t i = 0; i < h.size(); i += 3) {
        gp_Circ circle(gp_Ax2(gp_Pnt(h[i] * mm, h[i + 1] * mm, 0), gp_Dir(0, 0, -1)), h[i + 2] * mm);
        face.Add(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(circle).Edge()).Wire());
    }
    const TopoDS_Shape plate = BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, kZ * mm)).Shape();
    const double x0 = (kAxisX + kInner) * mm, x1 = (kAxisX + kOuter) * mm, y = kAxisY * mm;
    for (auto _ : state) {
        BRepBuilderAPI_MakePolygon section(gp_Pnt(x0, y, kBottom * mm), gp_Pnt(x1, y, kBottom * mm),
                                           gp_Pnt(x1, y, kTop * mm), gp_Pnt(x0, y, kTop * mm), true);
        const TopoDS_Face sectionFace = BRepBuilderAPI_MakeFace(section.Wire(), true).Face();
        const TopoDS_Shape groove =
            BRepPrimAPI_MakeRevol(sectionFace, gp_Ax1(gp_Pnt(kAxisX * mm, y, 0), gp_Dir(0, 0, 1)), kTurn).Shape();
        BRepAlgoAPI_Cut cut(plate, groove);
        benchmark::DoNotOptimize(cut.Shape());
    }
}
BENCHMARK(BM_OcctRevolAndCutAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();

// One typed angle through the tool with its ring grabbed: the ring hands the value on
// before the tool gets it itself, yet the time per value should match one preview above.
void BM_RevolveToolTypedAngleAgainst500Faces(benchmark::State& state) {
    startDocumentWithPlate();
    Engine& engine = Engine::shared();
    engine.resourcePath = MORVEL_RESOURCE_DIR;
    const auto groove = grooveInput();
    auto sketch = makeSketchElement(groove->workplanes.front());
    for (auto const& side : groove->contours.front().curves) sketch->addGeometry(sketch->assignId(side));
    sketch->visibility = Element::Visible;
    sketch->generateVertexBuffers(false);
    engine.database->perform([&](std::shared_ptr<Database> const& db) { db->append(sketch); });
    // The section's contour, and the visible plane's z axis moved onto the groove's axis.
    engine.visibleWorkplane = Workplane::fromAxes({kAxisX, kAxisY, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    engine.selection->clear();
    for (auto const& contour : sketch->contours) engine.selection->select(contour.id, true);
    engine.selection->select(ZephanId(ZephanId::Type::Axis, ZephanId::kReferenceElementId, 3), true);
    engine.setInputModeAndSubMode(input_mode::Revolve, 19);
    auto tool = std::dynamic_pointer_cast<RevolveInputManager>(engine.inputManager);
    if (!tool || !tool->gizmo) {
        state.SkipWithError("no revolve gizmo");
        return;
    }
    double angle = kTurn;
    for (auto _ : state) {
        angle = angle == kTurn ? kTurn + 0.01 : kTurn;
        engine.setValueToUniqueInput(RevolveInputManager::kAngleId, angle);
    }
    engine.keyPress(InputKey::Escape, 19);
    engine.clearDatabase();
}
BENCHMARK(BM_RevolveToolTypedAngleAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every pointer move over a revolve gizmo: a redraw of its single ring and a pick.
void BM_RotateGizmoRebuildAndPick(benchmark::State& state) {
    auto& engine = Engine::shared();
    engine.resourcePath = MORVEL_RESOURCE_DIR;
    engine.setViewPort({1000, 1000});
    auto gizmo = std::make_shared<RotateGizmoManipulator3D>(
        0, 0, 13, 0, Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
        std::weak_ptr<Manipulator3DDelegate>{});
    TouchEvent event;
    event.rayOrigin = {0.3, 0.3, 10};
    event.rayDirection = {0, 0, -1};
    event.pickTolerance = 0.003;
    event.cameraMatrix = engine.projectionViewModelMatrix;
    for (auto _ : state) {
        gizmo->setNeedsRedraw();
        benchmark::DoNotOptimize(gizmo->drawableGeometry());
        benchmark::DoNotOptimize(gizmo->pick(event));
    }
}
BENCHMARK(BM_RotateGizmoRebuildAndPick)->Unit(benchmark::kMicrosecond);

}  // namespace
