// The sketch tool on busy sketches. One pointer move in the rectangle sub-mode
// (snap, pick and overlay) over 500 curves: goal under 5 ms, it runs on every move.
// Committing a rectangle into 250 curves with the region redraw: goal at most 1.3x
// the same imprint done by OCCT's splitter plus face meshing, measured beside it.
#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/geometry2d/circle2d.h"
#include "engine/geometry2d/segment2d.h"
#include "engine/sketch/geometrysubmodemanager.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/undomanager.h"

#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <IMeshTools_Parameters.hxx>
#include <TopoDS_Compound.hxx>
#include <BRepLib.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom_Plane.hxx>
#include <gp_Ax2d.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include <benchmark/benchmark.h>

#include <numbers>

namespace {

using namespace zp;

struct Curve {
    bool circle;
    double2 a, b;  // segment ends, or centre and (radius, 0)
};

// Rows of short segments with a small circle beside each: count curves in all.
std::vector<Curve> busySketch(int count) {
    std::vector<Curve> curves;
    const double h = 0.004;
    for (int i = 0; curves.size() < std::size_t(count); ++i) {
        const double x = (i % 25) * h, y = (i / 25) * h;
        curves.push_back({false, {x, y}, {x + 0.7 * h, y + 0.3 * h}});
        if (curves.size() < std::size_t(count)) curves.push_back({true, {x + 0.5 * h, y + 0.75 * h}, {0.15 * h, 0}});
    }
    return curves;
}

void configure() {
    auto& engine = Engine::shared();
    engine.configuration.maxMeshAngleError = std::numbers::pi / 30;
    engine.configuration.maxMeshChordalError = 0.0001;
    engine.configuration.lineWidth = 1.5f;
    engine.grid.step = 0.001;
    engine.projectionViewModelMatrix = float4x4::identity();
    if (!engine.database) engine.startEngine();
}

// The sketch tool in the rectangle sub-mode on a sketch of the given curves.
std::shared_ptr<SketchInputManager> toolOn(std::vector<Curve> const& curves) {
    configure();
    auto sketch = makeSketchElement(std::make_shared<Workplane>(double3{0, 0, 0}, double3{1, 0, 0}, double3{0, 1, 0}));
    for (Curve const& c : curves) {
        std::shared_ptr<Geometry2D> g;
        if (c.circle)
            g = std::make_shared<Circle2D>(c.a, c.b.x);
        else
            g = std::make_shared<Segment2D>(c.a, c.b);
        sketch->addGeometry(sketch->assignId(g));
    }
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) { document->append(sketch); });
    auto tool = std::static_pointer_cast<SketchInputManager>(SketchInputManager::createForSketch(sketch, 0));
    tool->activate();
    tool->setSubMode(4);
    return tool;
}

TouchEvent rayAt(double x, double y) {
    TouchEvent e;
    e.rayOrigin = {x, y, 1};
    e.rayDirection = {0, 0, -1};
    e.pickTolerance = 1e-4;
    return e;
}

void SketchPointerMove500Curves(benchmark::State& state) {
    auto tool = toolOn(busySketch(500));
    int i = 0;
    for (auto _ : state) {
        // Across the sketch, now and then over a curve or a key point.
        const double x = 0.0004 * (i % 250), y = 0.00037 * ((i * 7) % 230);
        tool->pointerMoved(rayAt(x, y));
        ++i;
    }
    state.counters["keyPoints"] = double(tool->sketch->keyPoints.size());
}
BENCHMARK(SketchPointerMove500Curves)->Unit(benchmark::kMillisecond);

void SketchCommitRectangleInto250Curves(benchmark::State& state) {
    auto tool = toolOn(busySketch(250));
    drainMainQueue();
    auto& engine = Engine::shared();
    for (auto _ : state) {
        tool->pointerClick(rayAt(0.0101, 0.0101));
        tool->pointerClick(rayAt(0.0601, 0.0301));
        drainMainQueue();  // the commit: curves added, regions imprinted and meshed, buffers pushed
        state.PauseTiming();
        engine.undoManager->undo();
        drainMainQueue();
        state.ResumeTiming();
    }
    state.counters["regions"] = double(tool->sketch->contours.size());
}
BENCHMARK(SketchCommitRectangleInto250Curves)->Unit(benchmark::kMillisecond);

// The reference: the same curves and rectangle imprinted on a sheet by OCCT directly,
// then every resulting region meshed with the same tolerances.
void OcctSplitterImprintOf254Curves(benchmark::State& state) {
    auto curves = busySketch(250);
    for (auto const& [a, b] : {std::pair{double2{0.01, 0.01}, double2{0.06, 0.01}}, std::pair{double2{0.06, 0.01}, double2{0.06, 0.03}},
                               std::pair{double2{0.06, 0.03}, double2{0.01, 0.03}}, std::pair{double2{0.01, 0.03}, double2{0.01, 0.01}}})
        curves.push_back({false, a, b});
    for (auto _ : state) {
        // Edges carry their curves on the sheet's plane, as the kernel layer's do.
        // In millimetres, the kernel layer's unit.
        Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln());
        const TopoDS_Face sheet = BRepBuilderAPI_MakeFace(plane, -1e4, 1e4, -1e4, 1e4, 1e-7).Face();
        TopTools_ListOfShape arguments, tools;
        arguments.Append(sheet);
        for (Curve const& c : curves) {
            Handle(Geom2d_Curve) onPlane;
            const double2 a = c.a * 1000.0, b = c.b * 1000.0;
            if (c.circle)
                onPlane = new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(a.x, a.y), gp::DX2d()), b.x);
            else
                onPlane = GCE2d_MakeSegment(gp_Pnt2d(a.x, a.y), gp_Pnt2d(b.x, b.y)).Value();
            TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(onPlane, plane).Edge();
            BRepLib::BuildCurves3d(edge);
            tools.Append(edge);
        }
        BRepAlgoAPI_Splitter splitter;
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(Standard_True);
        splitter.SetRunParallel(Standard_True);
        splitter.Build();
        // Regions only, meshed together as the kernel layer does: the rest of the sheet is no region.
        TopoDS_Compound regions;
        BRep_Builder builder;
        builder.MakeCompound(regions);
        for (TopExp_Explorer faces(splitter.Shape(), TopAbs_FACE); faces.More(); faces.Next()) {
            Bnd_Box box;
            BRepBndLib::Add(faces.Current(), box);
            if (box.SquareExtent() < 1e6) builder.Add(regions, faces.Current());
        }
        IMeshTools_Parameters parameters;
        parameters.Deflection = 0.1;  // millimetres, the settings' 0.0001 m
        parameters.Angle = std::numbers::pi / 30;
        parameters.InParallel = true;
        parameters.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
        BRepMesh_IncrementalMesh mesh(regions, parameters);
        benchmark::DoNotOptimize(mesh.IsDone());
    }
}
BENCHMARK(OcctSplitterImprintOf254Curves)->Unit(benchmark::kMillisecond);

}  // namespace
