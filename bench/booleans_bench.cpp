// One extrude preview through the kernel layer: go to the start mark, sweep a square
// sheet into a solid and subtract it from a 500-face plate; beside it the same prism
// and cut called on OCCT directly, so the figure to read is the ratio. Ours also goes
// back to the mark, checks the faces the cut made and carries the tags, which the
// reference has no counterpart for.
#include "bench/kernelsession.h"
#include "bench/sidebyside.h"
#include "kernel/pk.h"
#include "occtreference.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void allocate(int64_t bytes, void** out, int* code) {
    *out = ::operator new(size_t(bytes > 0 ? bytes : 1));
    *code = 0;
}
void release(int64_t, void* p, int* code) {
    ::operator delete(p);
    *code = 0;
}

void startSession() {
    pkx::Frustrum f;
    f.allocate = allocate;
    f.release = release;
    bench::beginKernelSession(f);
}

// 494 holes in a 400 x 300 x 10 mm plate: 500 faces.
constexpr int kHolesX = 26, kHolesY = 19;
constexpr double kX = 0.4, kY = 0.3, kZ = 0.01, kRadius = 0.003;
// The pocket: a 5 x 5 mm square on the top face centred between four holes, 5 mm deep.
constexpr double kSquare = 0.005, kDepth = 0.005;
constexpr double kSquareX = 1.5 * kX / (kHolesX + 1) - kSquare / 2, kSquareY = 1.5 * kY / (kHolesY + 1) - kSquare / 2;

std::vector<double> holes() {
    std::vector<double> out;
    for (int i = 1; i <= kHolesX; ++i)
        for (int j = 1; j <= kHolesY; ++j) out.insert(out.end(), {kX * i / (kHolesX + 1), kY * j / (kHolesY + 1), kRadius});
    return out;
}

TopoDS_Shape occtPlate() { return bench::occtHoledPlate({0, 0, 0}, {kX, kY, kZ}, holes()); }

// The pocket made and cut with OCCT directly, in millimetres like the layer.
void occtPocket(const TopoDS_Shape& plate) {
    const double mm = 1000;
    const double x0 = kSquareX * mm, x1 = (kSquareX + kSquare) * mm, y0 = kSquareY * mm, y1 = (kSquareY + kSquare) * mm,
                 z = kZ * mm;
    BRepBuilderAPI_MakePolygon square(gp_Pnt(x0, y0, z), gp_Pnt(x1, y0, z), gp_Pnt(x1, y1, z), gp_Pnt(x0, y1, z), true);
    const TopoDS_Shape tool =
        BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(square.Wire(), true).Face(), gp_Vec(0, 0, -kDepth * mm)).Shape();
    BRepAlgoAPI_Cut cut(plate, tool);
    benchmark::DoNotOptimize(cut.Shape());
}

// Our preview and OCCT's prism and cut in turn; "ratio" is ours over OCCT's.
void BM_LayerExtrudePreviewAgainst500Faces(benchmark::State& state) {
    const TopoDS_Shape occt = occtPlate();
    bench::SideBySide pair;
    startSession();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    int partition = 0, n = 0;
    int* parts = nullptr;
    PK_SESSION_ask_partitions(&n, &parts);
    partition = parts[0];
    PK_MEMORY_free(parts);
    int start = 0;
    PK_PARTITION_make_pmark_2(partition, nullptr, &start);
    for (auto _ : state) {
        pair.reference([&] { occtPocket(occt); });
        pair.ours([&] {
            pkx::PmarkGotoResults back;
            PK_PMARK_goto_2(start, nullptr, &back);
            PK_MEMORY_free(back.new_entities);
            PK_MEMORY_free(back.modified);
            PK_MEMORY_free(back.deleted);
            pkx::PlaneSf sf;
            sf.basis_set.location[2] = kZ;
            int plane = 0, sheet = 0;
            PK_PLANE_create(&sf, &plane);
            const double box[4] = {kSquareX, kSquareX + kSquare, kSquareY, kSquareY + kSquare};
            PK_SURF_make_sheet_body(plane, box, &sheet);
            PK_ENTITY_delete(1, &plane);
            const double path[3] = {0, 0, -kDepth};
            int nLateral = 0, check = 0;
            int *lateral = nullptr, *base = nullptr;
            PK_BODY_sweep(sheet, path, true, &nLateral, &lateral, &base, &check);
            PK_MEMORY_free(lateral);
            PK_MEMORY_free(base);
            pkx::BooleanOptions o;
            o.function = pkx::token::boolean_subtract;
            pkx::BooleanResults r;
            if (PK_BODY_boolean_2(plate, 1, &sheet, &o, nullptr, &r) != 0 || r.n_bodies != 1)
                state.SkipWithError("the boolean failed");
            PK_boolean_r_f(&r);
        });
        pair.setIterationTime(state);
    }
    pair.report(state);
    bench::endKernelSession();
}

void BM_OcctPrismAndCutAgainst500Faces(benchmark::State& state) {
    const TopoDS_Shape plate = occtPlate();
    for (auto _ : state) occtPocket(plate);
}

// The clash test the automatic mode runs first: the pocket tool against the plate.
void BM_LayerClashAgainst500Faces(benchmark::State& state) {
    startSession();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0, tool = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    const double toolCorner[3] = {kSquareX, kSquareY, kZ - kDepth}, toolSize[3] = {kSquare, kSquare, kDepth};
    PKX_BODY_create_box(toolCorner, toolSize, &tool);
    for (auto _ : state) {
        int n = 0;
        pkx::Clash* clashes = nullptr;
        if (PK_TOPOL_clash(plate, 1, &tool, nullptr, nullptr, &n, &clashes) != 0 || n != 1 ||
            clashes[0].type != pkx::clash::overlap_on_boundary)
            state.SkipWithError("unexpected clash");
        PK_MEMORY_free(clashes);
    }
    bench::endKernelSession();
}

// A boss standing on the plate's top face: the clash that finds no common volume and
// looks for touching and shared face area (the unite of an upward extrusion).
void BM_LayerClashBossOn500Faces(benchmark::State& state) {
    startSession();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0, tool = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    const double toolCorner[3] = {kSquareX, kSquareY, kZ}, toolSize[3] = {kSquare, kSquare, kDepth};
    PKX_BODY_create_box(toolCorner, toolSize, &tool);
    for (auto _ : state) {
        int n = 0;
        pkx::Clash* clashes = nullptr;
        if (PK_TOPOL_clash(plate, 1, &tool, nullptr, nullptr, &n, &clashes) != 0 || n != 1 ||
            clashes[0].type != pkx::clash::abut)
            state.SkipWithError("unexpected clash");
        PK_MEMORY_free(clashes);
    }
    bench::endKernelSession();
}

// The volume the user reads, at accuracy 1.0, of the 500-face plate; beside it OCCT's
// fixed rule on the same shape.
void BM_LayerExactVolumeOf500Faces(benchmark::State& state) {
    startSession();
    const std::vector<double> h = holes();
    const double corner[3] = {0, 0, 0}, size[3] = {kX, kY, kZ};
    int plate = 0;
    PKX_BODY_create_plate(corner, size, int(h.size() / 3), h.data(), &plate);
    const TopoDS_Shape occt = occtPlate();
    bench::SideBySide pair;
    for (auto _ : state) {
        pair.ours([&] {
            double volume = 0, mass = 0, cofg[3];
            if (PK_TOPOL_eval_mass_props(1, &plate, 1.0, nullptr, &volume, &mass, cofg, nullptr, nullptr) != 0)
                state.SkipWithError("mass properties failed");
            benchmark::DoNotOptimize(volume);
        });
        pair.reference([&] {
            GProp_GProps props;
            BRepGProp::VolumeProperties(occt, props);
            benchmark::DoNotOptimize(props.Mass());
        });
        pair.setIterationTime(state);
    }
    pair.report(state);
    bench::endKernelSession();
}

void BM_OcctFixedRuleVolumeOf500Faces(benchmark::State& state) {
    const TopoDS_Shape plate = occtPlate();
    for (auto _ : state) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(plate, props);
        benchmark::DoNotOptimize(props.Mass());
    }
}

}  // namespace

BENCHMARK(BM_LayerClashBossOn500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerClashAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerExtrudePreviewAgainst500Faces)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OcctPrismAndCutAgainst500Faces)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LayerExactVolumeOf500Faces)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_OcctFixedRuleVolumeOf500Faces)->Unit(benchmark::kMillisecond);
