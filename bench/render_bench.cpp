// Display tessellation through the kernel layer beside OCCT's mesher called
// directly on the same shape in the same run, so the figure to read is the ratio.
#include "bench/kernelsession.h"
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "kernel/pk.h"
#include "occtreference.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <IMeshTools_Parameters.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Kept in metres for the layer's options and multiplied by 1000 for OCCT, whose shapes are in
// millimetres: 1e-4 m becomes a deflection of 0.1 mm on both sides.
constexpr double kChord = 1e-4;        // metres, the display default
// 6 degrees in radians; an angle has no length unit, so both sides take it unscaled.
constexpr double kAngle = M_PI / 30;

// A size of zero or less is raised to one byte, since a negative count cast to size_t would ask
// for an enormous block. Exhausted memory leaves through the exception of operator new, so the
// code is 0 whenever this returns.
void allocate(int64_t bytes, void** out, int* code) {
    *out = ::operator new(size_t(bytes > 0 ? bytes : 1));
    *code = 0;
}
// Must stay the counterpart of allocate: what operator new gave goes back through operator delete,
// which also accepts null.
void release(int64_t, void* p, int* code) {
    ::operator delete(p);
    *code = 0;
}
int64_t facetsSeen = 0;
// Reads only the geometry count and copies no points, so the timed renders carry almost no cost of
// a receiver.
void segment(int, int, const int*, int ngeom, const double*, int, const int*, int* code) {
    facetsSeen += ngeom;
    *code = 0;
}
void nothing(int, int, const int*, int, const double*, int, const int*, int* code) { *code = 0; }

// Has to run before the first kernel call of a benchmark, and each caller closes with
// endKernelSession once its loop is done.
void startSession() {
    pkx::Frustrum f;
    f.allocate = allocate;
    f.release = release;
    f.go_segment = segment;
    f.go_open_segment = nothing;
    f.go_close_segment = nothing;
    bench::beginKernelSession(f);
}

// nx by ny holes of radius r spread evenly over a plate of x by y metres.
std::vector<double> holeGrid(double x, double y, int nx, int ny, double r) {
    // Flat triples of x, y and radius, which is why callers pass size() / 3 as the number of
    // holes.
    std::vector<double> holes;
    // Dividing by the count plus one keeps a margin at both sides: with x = 0.4 and nx = 8 the
    // centres run from 0.044 to 0.356 in steps of 0.044.
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= ny; ++j) holes.insert(holes.end(), {x * i / (nx + 1), y * j / (ny + 1), r});
    return holes;
}

// The same plate built with OCCT directly, in millimetres like the layer.
TopoDS_Shape occtPlate(double x, double y, double z, std::vector<double> const& holes) {
    return bench::occtHoledPlate({0, 0, 0}, {x, y, z}, holes);
}

// Times the layer and OCCT alternately within each iteration. Both plates are built outside the
// timed lambdas, and built anew each time, because a shape that already carries its triangulation
// would not cost a full meshing again.
void layerTessellation(benchmark::State& state, double x, double y, int nx, int ny, double r) {
    startSession();
    const std::vector<double> holes = holeGrid(x, y, nx, ny, r);
    const double corner[3] = {0, 0, 0}, size[3] = {x, y, 0.01};
    pkx::RenderFacetOptions facets;
    facets.curve_chord_tol_on = facets.surface_plane_tol_on = facets.curve_chord_angle_on =
        facets.surface_plane_angle_on = true;
    facets.curve_chord_tol = facets.surface_plane_tol = kChord;
    facets.curve_chord_angle = facets.surface_plane_angle = kAngle;
    pkx::RenderLineOptions lines;
    lines.chord_tol_on = lines.chord_angle_on = true;
    lines.chord_tol = kChord;
    lines.chord_angle = kAngle;
    IMeshTools_Parameters p;
    p.Deflection = kChord * 1000;
    p.Angle = kAngle;
    p.InParallel = true;
    p.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
    bench::SideBySide pair;
    for (auto _ : state) {
        int body = 0;
        PKX_BODY_create_plate(corner, size, int(holes.size() / 3), holes.data(), &body);
        // Edge lines and facets both count as the layer's time, while the reference is the mesher
        // call alone.
        pair.ours([&] {
            PK_TOPOL_render_line(1, &body, 0, 0, &lines);
            PK_TOPOL_render_facet(1, &body, 0, 0, &facets);
        });
        // Deleted in every iteration so bodies do not pile up in the session and weigh on later
        // ones.
        PK_ENTITY_delete(1, &body);
        TopoDS_Shape plate = occtPlate(x, y, 0.01, holes);
        // The constructor does the meshing and leaves the triangles on the plate's faces, so the
        // temporary can be dropped.
        pair.reference([&] { BRepMesh_IncrementalMesh(plate, p); });
        pair.setIterationTime(state);
    }
    pair.report(state);
    state.counters["holes"] = double(holes.size() / 3);
    bench::endKernelSession();
}

void occtTessellation(benchmark::State& state, double x, double y, int nx, int ny, double r,
                      IMeshTools_MeshAlgoType algo = IMeshTools_MeshAlgoType_Delabella) {
    const std::vector<double> holes = holeGrid(x, y, nx, ny, r);
    IMeshTools_Parameters p;
    p.Deflection = kChord * 1000;
    p.Angle = kAngle;
    p.InParallel = true;
    p.MeshAlgo = algo;
    for (auto _ : state) {
        // Building the plate stays off the clock, yet it must be repeated: the mesh is stored in
        // the shape, and a second run on the same one would find it there.
        state.PauseTiming();
        TopoDS_Shape plate = occtPlate(x, y, 0.01, holes);
        state.ResumeTiming();
        BRepMesh_IncrementalMesh(plate, p);
        int64_t triangles = 0;
        for (TopExp_Explorer ex(plate, TopAbs_FACE); ex.More(); ex.Next()) {
            TopLoc_Location loc;
            auto tri = BRep_Tool::Triangulation(TopoDS::Face(ex.Current()), loc);
            if (!tri.IsNull()) triangles += tri->NbTriangles();
        }
        benchmark::DoNotOptimize(triangles);
    }
}

// A 400 x 300 mm plate with 40 holes (47 faces) and a 1 x 1 m plate with 2,000 holes (2,006 faces).
void BM_LayerTessellationPlate40Holes(benchmark::State& s) { layerTessellation(s, 0.4, 0.3, 8, 5, 0.01); }
void BM_OcctMeshPlate40Holes(benchmark::State& s) { occtTessellation(s, 0.4, 0.3, 8, 5, 0.01); }
// OCCT's default mesher on the same plate: the layer meshes with Delabella because it is faster.
void BM_OcctWatsonPlate40Holes(benchmark::State& s) {
    occtTessellation(s, 0.4, 0.3, 8, 5, 0.01, IMeshTools_MeshAlgoType_Watson);
}
// 50 x 40 gives 2,000 holes, which with the six outer faces makes 2,006; the smaller sizes give 5
// x 4 = 20 holes.
void BM_LayerTessellation2000Faces(benchmark::State& s) {
    layerTessellation(s, 1.0, 1.0, bench::sized(50, 5), bench::sized(40, 4), 0.005);
}
// The sizes have to match the layer's row above, or the two would mesh different plates.
void BM_OcctMesh2000Faces(benchmark::State& s) { occtTessellation(s, 1.0, 1.0, bench::sized(50, 5), bench::sized(40, 4), 0.005); }

// Rendering a body whose faces already carry their triangulation (an undo state).
void BM_LayerRerenderUnchangedPlate40Holes(benchmark::State& state) {
    startSession();
    const std::vector<double> holes = holeGrid(0.4, 0.3, 8, 5, 0.01);
    const double corner[3] = {0, 0, 0}, size[3] = {0.4, 0.3, 0.01};
    int body = 0;
    PKX_BODY_create_plate(corner, size, int(holes.size() / 3), holes.data(), &body);
    pkx::RenderFacetOptions facets;
    // This untimed render puts the triangulation on the faces; without it the first timed pass
    // would include the meshing.
    PK_TOPOL_render_facet(1, &body, 0, 0, &facets);
    for (auto _ : state) PK_TOPOL_render_facet(1, &body, 0, 0, &facets);
    bench::endKernelSession();
}

// A pick through a stack of 50 plates with 4 holes each: every body's box is on
// the ray, so every body is intersected and its edges measured.
void BM_PickThrough50Bodies(benchmark::State& state) {
    startSession();
    const std::vector<double> holes = holeGrid(0.2, 0.2, 2, 2, 0.02);
    std::vector<int> bodies;
    for (int i = 0; i < 50; ++i) {
        // Plates 10 mm thick start every 50 mm, so the last spans z = 2.45 to 2.46 and the whole
        // stack lies below the ray's start at 5.
        const double corner[3] = {0, 0, 0.05 * i}, size[3] = {0.2, 0.2, 0.01};
        int body = 0;
        PKX_BODY_create_plate(corner, size, int(holes.size() / 3), holes.data(), &body);
        bodies.push_back(body);
    }
    pkx::Ray ray;
    ray.location[0] = 0.2 + 1e-4;  // beside the plates: no face, edges within reach
    ray.location[1] = 0.1;
    ray.location[2] = 5;
    ray.axis[2] = -1;
    pkx::PickOptions options;
    options.max_edges = 1;
    // The ray passes 0.1 mm outside the side at x = 0.2, well within this reach of 1 mm.
    options.edge_distance = 1e-3;
    for (auto _ : state) {
        pkx::PickResults results;
        PK_BODY_pick_topols(int(bodies.size()), bodies.data(), nullptr, &ray, &options, &results);
        benchmark::DoNotOptimize(results.n_edges);
        // Each pick's results are given back before the next, so the loop does not gather memory.
        PK_BODY_pick_topols_r_f(&results);
    }
    bench::endKernelSession();
}

}  // namespace

BENCHMARK(BM_PickThrough50Bodies)->Unit(benchmark::kMillisecond);
// Manual time is needed because the loop hands over its own measured time; the clock around the
// whole iteration would also count building both plates.
BENCHMARK(BM_LayerTessellationPlate40Holes)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));
// Wall time, because the mesher runs in parallel and the main thread's CPU time would miss the
// work of the other threads.
BENCHMARK(BM_OcctMeshPlate40Holes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OcctWatsonPlate40Holes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerTessellation2000Faces)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));
BENCHMARK(BM_OcctMesh2000Faces)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(bench::iterations(3));
BENCHMARK(BM_LayerRerenderUnchangedPlate40Holes)->Unit(benchmark::kMillisecond)->UseRealTime();
