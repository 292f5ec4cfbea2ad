// Sweep and loft costs: one trial as the tools run it on every click that completes
// a fitting selection (the selection queried, the guides emptied, the solid made in
// the kernel, the guides pushed, back to the start mark), timed in turn with OCCT
// making the same solid from the same curves directly, with what the tools cannot
// leave out: the profiles made into faces (a profile may have holes), the solid
// turned round when inside out and refused when its check finds faults. The ratio
// (ours over OCCT) is the figure to read, goal at most 1.2. Ours also makes each
// profile a checked sheet and the path a wire body, finds the profiles' inside points
// and normals for the guides, and carries the tags.
#include "bench/sidebyside.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/sketch/sketchelement.h"
#include "engine/tools/inputmanagerwithselection.h"
#include "engine/tools/selection.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepTools.hxx>
#include <GProp_GProps.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace zp;

// A sketch holding the curves, visible in the document; its contours are built.
std::shared_ptr<SketchElement> addSketch(Workplane const& plane, std::vector<std::shared_ptr<Geometry2D>> const& curves) {
    auto sketch = makeSketchElement(std::make_shared<Workplane>(plane));
    for (auto const& curve : curves) sketch->addGeometry(sketch->assignId(curve));
    sketch->visibility = Element::Visible;
    sketch->generateVertexBuffers(false);
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& db) { db->append(sketch); });
    return sketch;
}

Workplane level(double z) { return Workplane::fromAxes({0, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}); }

// Starts the tool of the mode on the selected ids; null when it did not start.
std::shared_ptr<InputManagerWithSelection> startTool(InputMode mode, std::vector<ZephanId> const& ids) {
    Engine& engine = Engine::shared();
    engine.selection->clear();
    for (auto const& id : ids) engine.selection->select(id, true);
    engine.setInputModeAndSubMode(mode, 14);
    return std::dynamic_pointer_cast<InputManagerWithSelection>(engine.inputManager);
}

void leaveTool() {
    Engine& engine = Engine::shared();
    engine.keyPress(InputKey::Escape, 14);
    engine.selection->clear();
    engine.clearDatabase();
}

// Runs the tool's trial beside the reference and reports both.
template <class Reference>
void trialBeside(benchmark::State& state, std::shared_ptr<InputManagerWithSelection> const& tool, Reference reference) {
    if (!tool || !tool->clickCommits) {
        state.SkipWithError("the tool did not try its operation");
        leaveTool();
        return;
    }
    bench::SideBySide pair;
    for (auto _ : state) {
        pair.ours([&] { tool->selectionDidUpdate(); });
        pair.reference(reference);
        pair.setIterationTime(state);
    }
    pair.report(state);
    leaveTool();
}

// The reference's solid turned outward by its volume's sign, if its check passes.
bool checkedSolid(TopoDS_Shape solid) {
    GProp_GProps props;
    BRepGProp::VolumeProperties(solid, props);
    if (props.Mass() < 0) solid.Reverse();
    return props.Mass() != 0 && BRepCheck_Analyzer(solid).IsValid();
}

void startDocument() {
    Engine& engine = Engine::shared();
    engine.kernel = std::make_shared<KernelServices>();
    engine.clearDatabase();
}

// A circle of 2 mm on the XZ plane along a 50 mm segment of the XY plane (OCCT in mm).
void BM_SweepTrialPerClick(benchmark::State& state) {
    startDocument();
    auto profile = addSketch(Workplane::fromAxes({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}),
                             {std::make_shared<Circle2D>(double2{0, 0}, 0.002)});
    auto path = addSketch(level(0), {std::make_shared<Segment2D>(double2{0, 0}, double2{0, 0.05})});
    auto tool = startTool(input_mode::Swept, {profile->contours.front().id, path->geometries.front()->zephanId});
    trialBeside(state, tool, [] {
        const TopoDS_Wire spine =
            BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(0, 50, 0)).Edge()).Wire();
        const TopoDS_Wire circle =
            BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, -1, 0)), 2)).Edge())
                .Wire();
        BRepOffsetAPI_MakePipe pipe(spine, BRepBuilderAPI_MakeFace(circle, Standard_True).Face());
        pipe.Build();
        benchmark::DoNotOptimize(checkedSolid(pipe.Shape()));
    });
}
BENCHMARK(BM_SweepTrialPerClick)->Unit(benchmark::kMillisecond)->UseManualTime();

// Circles of 10 mm on z = 0 and z = 20 mm.
void BM_LoftTrialPerClick(benchmark::State& state) {
    startDocument();
    auto bottom = addSketch(level(0), {std::make_shared<Circle2D>(double2{0, 0}, 0.01)});
    auto top = addSketch(level(0.02), {std::make_shared<Circle2D>(double2{0, 0}, 0.01)});
    auto tool = startTool(input_mode::Loft, {bottom->contours.front().id, top->contours.front().id});
    trialBeside(state, tool, [] {
        auto circle = [](double z) {
            return BRepBuilderAPI_MakeWire(
                       BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), 10)).Edge())
                .Wire();
        };
        BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False, 1e-5);
        for (double z : {0.0, 20.0})
            loft.AddWire(BRepTools::OuterWire(BRepBuilderAPI_MakeFace(circle(z), Standard_True).Face()));
        loft.Build();
        benchmark::DoNotOptimize(checkedSolid(loft.Shape()));
    });
}
BENCHMARK(BM_LoftTrialPerClick)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
