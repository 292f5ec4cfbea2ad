// Local edits through the kernel layer beside OCCT called directly on the same
// shapes (in millimetres, as the layer holds them): fillet of every edge of a box
// with a boss, a fillet of twelve edges in three radii, a loft of two octagons, a section of a plate of about 500 faces,
// hollowing a plate of about 200 faces, a blend radius change, a chamfer of every edge of the box with a boss and an
// offset of a holed plate's top.
#include "bench/kernelsession.h"
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "kernel/pkedits.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepOffset_MakeOffset.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>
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

// A kernel session for the benchmark's life.
struct Session {
    Session() {
        pkx::Frustrum f;
        f.allocate = allocate;
        f.release = release;
        partition = bench::beginKernelSession(f);
    }
    ~Session() { bench::endKernelSession(); }
    int mark() const {
        int pmark = 0;
        PK_PARTITION_make_pmark_2(partition, nullptr, &pmark);
        return pmark;
    }
    static void go(int pmark) {
        pkx::PmarkGotoResults r;
        PK_PMARK_goto_2(pmark, nullptr, &r);
        PK_MEMORY_free(r.new_entities);
        PK_MEMORY_free(r.modified);
        PK_MEMORY_free(r.deleted);
    }
    int partition = 0;
};

// Ends the run with the kernel's last error.
void refuse(benchmark::State& state, const char* what) {
    pkx::ErrorRecord e;
    PK_ERROR_ask_last(&e);
    state.SkipWithError((std::string(what) + ": " + e.function + " " + std::to_string(e.code) + " " + e.argument + " " + std::to_string(e.entity)).c_str());
}

// Holes a side of the plate whose top is offset.
constexpr int kOffsetPlateHoles = 8;

std::vector<int> edgesOf(int body) {
    int n = 0, *tags = nullptr;
    PK_BODY_ask_edges(body, &n, &tags);
    std::vector<int> out(tags, tags + n);
    PK_MEMORY_free(tags);
    return out;
}

int boxWithBoss() {
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.05}, base[3] = {0.05, 0.04, 0.05}, axis[3] = {0, 0, 1};
    int box = 0, boss = 0;
    PKX_BODY_create_box(corner, size, &box);
    PKX_BODY_create_cylinder(base, axis, 0.02, 0.02, &boss);
    pkx::BooleanResults results;
    PK_BODY_boolean_2(box, 1, &boss, nullptr, nullptr, &results);
    PK_boolean_r_f(&results);
    return box;
}

TopoDS_Shape occtBoxWithBoss() {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(100, 80, 50).Shape();
    const TopoDS_Shape boss = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(50, 40, 50), gp::DZ()), 20, 20).Shape();
    return BRepAlgoAPI_Fuse(box, boss).Shape();
}

// A plate with a square grid of n x n holes of 2 mm radius.
int plate(int n) {
    const double corner[3] = {0, 0, 0}, size[3] = {0.01 * n, 0.01 * n, 0.01};
    std::vector<double> holes;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) holes.insert(holes.end(), {0.005 + 0.01 * i, 0.005 + 0.01 * j, 0.002});
    int body = 0;
    PKX_BODY_create_plate(corner, size, n * n, holes.data(), &body);
    return body;
}

int faceNearTop(int body, double z) {
    int n = 0, *faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    int best = 0;
    double bestDistance = 1e9;
    for (int i = 0; i < n; ++i) {
        double a = 0, m = 0, c[3];
        PK_TOPOL_eval_mass_props(1, &faces[i], 0.5, nullptr, &a, &m, c, nullptr, nullptr);
        if (std::abs(c[2] - z) < bestDistance) bestDistance = std::abs(c[2] - z), best = faces[i];
    }
    PK_MEMORY_free(faces);
    return best;
}

// Sets the fillet of the edges at the radius (metres); false when the kernel refuses.
bool setFillet(const std::vector<int>& edges, double radius) {
    int n = 0, *out = nullptr;
    const int code = PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), radius, nullptr, &n, &out);
    PK_MEMORY_free(out);
    return code == 0;
}

bool fixBlends(int body) {
    int nFaces = 0, fault = 0, *faces = nullptr;
    pkx::BlendInfo* infos = nullptr;
    const int code = PK_BODY_fix_blends(body, nullptr, &nFaces, &faces, &infos, &fault);
    PK_MEMORY_free(faces);
    PK_MEMORY_free(infos);
    return code == 0 && fault == pkx::token::fix_blends_ok;
}

// Every edge of a box with a boss blended at 2 mm: the layer's set and fix (identity
// kept, the changed faces checked, the blend records added, the body published)
// beside one OCCT maker of the same blend on the same edges. Going back to the start
// mark is not timed.
template <class OcctMaker, class SetBlend>
void everyEdgeOfBoxWithBossBesideOcct(benchmark::State& state, const char* what, SetBlend&& setBlend) {
    Session session;
    const int body = boxWithBoss();
    const std::vector<int> edges = edgesOf(body);
    const int start = session.mark();
    const TopoDS_Shape shape = occtBoxWithBoss();
    TopTools_IndexedMapOfShape occtEdges;
    TopExp::MapShapes(shape, TopAbs_EDGE, occtEdges);
    bench::SideBySide sides;
    for (auto _ : state) {
        bool done = true;
        sides.ours([&] { done = setBlend(edges) && fixBlends(body); });
        if (!done) {
            refuse(state, what);
            break;
        }
        sides.reference([&] {
            OcctMaker maker(shape);
            for (int i = 1; i <= occtEdges.Extent(); ++i) maker.Add(2.0, TopoDS::Edge(occtEdges(i)));
            maker.Build();
            benchmark::DoNotOptimize(maker.Shape());
        });
        sides.setIterationTime(state);
        state.PauseTiming();
        Session::go(start);
        state.ResumeTiming();
    }
    sides.report(state);
    state.counters["edges"] = double(edges.size());
}

void BM_FilletEveryEdgeOfBoxWithBossBesideOcct(benchmark::State& state) {
    everyEdgeOfBoxWithBossBesideOcct<BRepFilletAPI_MakeFillet>(
        state, "fillet", [](const std::vector<int>& edges) { return setFillet(edges, 0.002); });
}
BENCHMARK(BM_FilletEveryEdgeOfBoxWithBossBesideOcct)->Unit(benchmark::kMillisecond)->UseManualTime();

// The direction (0 x, 1 y, 2 z) a straight box edge runs along.
int directionOf(int edge) {
    int curve = 0, cls = 0;
    double ends[2][3];
    bool sense = true;
    PK_EDGE_ask_geometry(edge, false, &curve, &cls, ends, nullptr, &sense);
    int along = 0;
    for (int k = 1; k < 3; ++k)
        if (std::abs(ends[1][k] - ends[0][k]) > std::abs(ends[1][along] - ends[0][along])) along = k;
    return along;
}

int directionOf(const TopoDS_Edge& edge) {
    BRepAdaptor_Curve curve(edge);
    const gp_Vec d(curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter()));
    const double c[3] = {std::abs(d.X()), std::abs(d.Y()), std::abs(d.Z())};
    return c[0] >= c[1] && c[0] >= c[2] ? 0 : c[1] >= c[2] ? 1 : 2;
}

// The twelve edges of a 100 x 80 x 50 mm box, those along x at 2 mm, along y at 3 mm
// and along z at 4 mm, so three radii meet at every corner: the layer's three set
// calls (the first builds its four edges at once, so the call can refuse a radius
// too large; the others wait for the fix) and the fix that builds all twelve together,
// beside one OCCT fillet of the twelve edges with their radii.
void BM_FilletTwelveEdgesInThreeRadiiBesideOcct(benchmark::State& state) {
    constexpr double radii[3] = {0.002, 0.003, 0.004};
    Session session;
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.05};
    int body = 0;
    PKX_BODY_create_box(corner, size, &body);
    std::vector<int> byDirection[3];
    for (int e : edgesOf(body)) byDirection[directionOf(e)].push_back(e);
    const int start = session.mark();
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(100, 80, 50).Shape();
    TopTools_IndexedMapOfShape occtEdges;
    TopExp::MapShapes(shape, TopAbs_EDGE, occtEdges);
    bench::SideBySide sides;
    for (auto _ : state) {
        bool done = true;
        sides.ours([&] {
            for (int k = 0; k < 3 && done; ++k) done = setFillet(byDirection[k], radii[k]);
            done = done && fixBlends(body);
        });
        if (!done) {
            refuse(state, "fillet");
            break;
        }
        sides.reference([&] {
            BRepFilletAPI_MakeFillet fillet(shape);
            for (int i = 1; i <= occtEdges.Extent(); ++i) {
                const TopoDS_Edge edge = TopoDS::Edge(occtEdges(i));
                fillet.Add(radii[directionOf(edge)] * 1000, edge);
            }
            fillet.Build();
            benchmark::DoNotOptimize(fillet.Shape());
        });
        sides.setIterationTime(state);
        state.PauseTiming();
        Session::go(start);
        state.ResumeTiming();
    }
    sides.report(state);
}
BENCHMARK(BM_FilletTwelveEdgesInThreeRadiiBesideOcct)->Unit(benchmark::kMillisecond)->UseManualTime();

// An octagon sheet of the radius at the height.
int octagon(double radius, double z) {
    std::vector<int> lines;
    std::vector<PK_INTERVAL_s> intervals;
    for (int k = 0; k < 8; ++k) {
        const double a0 = k * std::numbers::pi / 4, a1 = (k + 1) * std::numbers::pi / 4;
        const double p0[3] = {radius * std::cos(a0), radius * std::sin(a0), z};
        const double p1[3] = {radius * std::cos(a1), radius * std::sin(a1), z};
        const double length = std::hypot(p1[0] - p0[0], p1[1] - p0[1]);
        pkx::LineSf sf;
        std::copy(p0, p0 + 3, sf.basis_set.location);
        sf.basis_set.axis[0] = (p1[0] - p0[0]) / length, sf.basis_set.axis[1] = (p1[1] - p0[1]) / length;
        sf.basis_set.axis[2] = 0;
        int line = 0;
        PK_LINE_create(&sf, &line);
        lines.push_back(line);
        intervals.push_back({{0, length}});
    }
    int body = 0, n = 0, *edges = nullptr;
    PK_CURVE_make_wire_body_2(8, lines.data(), intervals.data(), nullptr, &body, &n, &edges);
    bool senses[8] = {true, true, true, true, true, true, true, true};
    int shared[8] = {-1, -1, -1, -1, -1, -1, -1, -1}, faces[8] = {};
    PK_EDGE_make_faces_from_wire(n, edges, senses, shared, faces);
    PK_MEMORY_free(edges);
    PK_ENTITY_delete(8, lines.data());
    return body;
}

void BM_LoftTwoOctagons_Layer(benchmark::State& state) {
    Session session;
    const int profiles[2] = {octagon(0.01, 0), octagon(0.005, 0.02)};
    const int start = session.mark();
    for (auto _ : state) {
        pkx::TrackedLoft result;
        if (PK_BODY_make_lofted_body(2, profiles, nullptr, nullptr, &result) != 0) {
            refuse(state, "loft");
            break;
        }
        PK_BODY_tracked_loft_r_f(&result);
        state.PauseTiming();
        Session::go(start);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoftTwoOctagons_Layer)->Unit(benchmark::kMillisecond);

void BM_LoftTwoOctagons_Occt(benchmark::State& state) {
    auto polygon = [](double radius, double z) {
        BRepBuilderAPI_MakePolygon maker;
        for (int k = 0; k < 8; ++k)
            maker.Add(gp_Pnt(radius * std::cos(k * std::numbers::pi / 4), radius * std::sin(k * std::numbers::pi / 4), z));
        maker.Close();
        return maker.Wire();
    };
    const TopoDS_Wire low = polygon(10, 0), high = polygon(5, 20);
    for (auto _ : state) {
        BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False, 1e-5);
        loft.CheckCompatibility(Standard_False);
        loft.AddWire(low);
        loft.AddWire(high);
        loft.Build();
        // As the layer must: an inside-out solid turned round, a faulty one refused.
        TopoDS_Shape solid = loft.Shape();
        GProp_GProps props;
        BRepGProp::VolumeProperties(solid, props);
        if (props.Mass() < 0) solid.Reverse();
        benchmark::DoNotOptimize(props.Mass() != 0 && BRepCheck_Analyzer(solid).IsValid());
    }
}
BENCHMARK(BM_LoftTwoOctagons_Occt)->Unit(benchmark::kMillisecond);

TopoDS_Shape occtPlate(int n) {
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(10.0 * n, 10.0 * n, 10).Shape();
    TopTools_ListOfShape arguments, tools;
    arguments.Append(plate);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            tools.Append(BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5 + 10 * i, 5 + 10 * j, -1), gp::DZ()), 2, 12).Shape());
    BRepAlgoAPI_Cut cut;
    cut.SetArguments(arguments);
    cut.SetTools(tools);
    cut.Build();
    return cut.Shape();
}

// The layer's split of the plate by a sheet through every hole, timed in turn with
// OCCT's splitter on the same plate built in OCCT. Ours also sorts the pieces to the
// sheet's sides, checks the faces the split made and carries the tags; the reference
// only splits.
void BM_SectionOf500FacePlate_Layer(benchmark::State& state) {
    Session session;
    const int body = plate(bench::sized(22, 3));  // 484 holes, 490 faces
    pkx::PlaneSf sf;
    sf.basis_set.location[2] = 0.005;
    int plane = 0, sheet = 0;
    PK_PLANE_create(&sf, &plane);
    const double box[4] = {-1, 1, -1, 1};
    PK_SURF_make_sheet_body(plane, box, &sheet);
    const int start = session.mark();
    const TopoDS_Shape shape = occtPlate(bench::sized(22, 3));
    const TopoDS_Shape occtSheet =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp::DZ()), -1000, 1000, -1000, 1000).Shape();
    bench::SideBySide pair;
    for (auto _ : state) {
        bool failed = false;
        pair.ours([&] {
            pkx::SectionResults results;
            failed = PK_BODY_section_with_sheet_2(body, sheet, nullptr, nullptr, &results) != 0 ||
                     results.status != pkx::token::section_ok;
            PK_section_2_r_f(&results);
        });
        if (failed) {
            refuse(state, "section");
            break;
        }
        pair.reference([&] {
            BRepAlgoAPI_Splitter splitter;
            TopTools_ListOfShape arguments, tools;
            arguments.Append(shape);
            tools.Append(occtSheet);
            splitter.SetArguments(arguments);
            splitter.SetTools(tools);
            splitter.SetNonDestructive(Standard_True);
            splitter.SetRunParallel(Standard_False);
            splitter.Build();
            benchmark::DoNotOptimize(splitter.Shape());
        });
        pair.setIterationTime(state);
        Session::go(start);
    }
    pair.report(state);
}
BENCHMARK(BM_SectionOf500FacePlate_Layer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(5));

void BM_SectionOf500FacePlate_Occt(benchmark::State& state) {
    const TopoDS_Shape shape = occtPlate(bench::sized(22, 3));
    const TopoDS_Shape sheet = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 5), gp::DZ()), -1000, 1000, -1000, 1000).Shape();
    for (auto _ : state) {
        BRepAlgoAPI_Splitter splitter;
        TopTools_ListOfShape arguments, tools;
        arguments.Append(shape);
        tools.Append(sheet);
        splitter.SetArguments(arguments);
        splitter.SetTools(tools);
        splitter.SetNonDestructive(Standard_True);
        splitter.SetRunParallel(Standard_False);
        splitter.Build();
        benchmark::DoNotOptimize(splitter.Shape());
    }
}
BENCHMARK(BM_SectionOf500FacePlate_Occt)->Unit(benchmark::kMillisecond);

void BM_HollowOf200FacePlate_Layer(benchmark::State& state) {
    Session session;
    const int body = plate(bench::sized(14, 2));  // 196 holes, 202 faces
    int top = faceNearTop(body, 0.01);
    const int start = session.mark();
    for (auto _ : state) {
        pkx::HollowOptions options;
        options.n_open = 1;
        options.open_faces = &top;
        PK_TOPOL_local_r_t local;
        if (PK_BODY_hollow_2(body, 0.0005, 1e-8, &options, nullptr, &local) != 0) {
            refuse(state, "hollow");
            break;
        }
        PK_TOPOL_local_r_f(&local);
        state.PauseTiming();
        Session::go(start);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HollowOf200FacePlate_Layer)->Unit(benchmark::kMillisecond);

// The face of the OCCT plate at its top.
TopoDS_Face occtTopOf(const TopoDS_Shape& plate) {
    TopoDS_Face top;
    for (TopExp_Explorer it(plate, TopAbs_FACE); it.More(); it.Next()) {
        BRepAdaptor_Surface s(TopoDS::Face(it.Current()));
        if (s.GetType() == GeomAbs_Plane && std::abs(s.Plane().Location().Z() - 10) < 1e-9 &&
            std::abs(s.Plane().Axis().Direction().Z()) > 0.9)
            top = TopoDS::Face(it.Current());
    }
    return top;
}

void BM_HollowOf200FacePlate_Occt(benchmark::State& state) {
    const TopoDS_Shape shape = occtPlate(bench::sized(14, 2));
    TopTools_ListOfShape open;
    open.Append(occtTopOf(shape));
    for (auto _ : state) {
        BRepOffsetAPI_MakeThickSolid thick;
        thick.MakeThickSolidByJoin(shape, open, -0.5, 1e-5, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Arc);
        benchmark::DoNotOptimize(thick.Shape());
    }
}
BENCHMARK(BM_HollowOf200FacePlate_Occt)->Unit(benchmark::kMillisecond);

void BM_BlendRadiusChange_Layer(benchmark::State& state) {
    Session session;
    const double corner[3] = {0, 0, 0}, size[3] = {0.1, 0.08, 0.05};
    int body = 0;
    PKX_BODY_create_box(corner, size, &body);
    int edge = edgesOf(body).front();
    int n = 0, *out = nullptr, nFaces = 0, fault = 0, *faces = nullptr;
    pkx::BlendInfo* infos = nullptr;
    PK_EDGE_set_blend_constant(1, &edge, 0.01, nullptr, &n, &out);
    PK_BODY_fix_blends(body, nullptr, &nFaces, &faces, &infos, &fault);
    std::vector<int> blend(faces, faces + nFaces);
    PK_MEMORY_free(out);
    PK_MEMORY_free(faces);
    PK_MEMORY_free(infos);
    const int start = session.mark();
    for (auto _ : state) {
        std::vector<int> index(blend.size(), 0);
        pkx::FaceChange change;
        change.radius = 0.005;
        PK_TOPOL_local_r_t local;
        if (PK_FACE_change(int(blend.size()), blend.data(), index.data(), 1, &change, nullptr, nullptr, &local, 1e-8) != 0)
            {
            refuse(state, "radius change");
            break;
        }
        PK_TOPOL_local_r_f(&local);
        state.PauseTiming();
        Session::go(start);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BlendRadiusChange_Layer)->Unit(benchmark::kMillisecond);

void BM_BlendRadiusChange_Occt(benchmark::State& state) {
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(100, 80, 50).Shape();
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(box, TopAbs_EDGE, edges);
    BRepFilletAPI_MakeFillet first(box);
    first.Add(10, TopoDS::Edge(edges(1)));
    const TopoDS_Shape filleted = first.Shape();
    TopoDS_Shape blendFace;
    for (const TopoDS_Shape& f : first.Generated(edges(1))) blendFace = f;
    auto middle = [](const TopoDS_Shape& e) {
        BRepAdaptor_Curve c(TopoDS::Edge(e));
        return c.Value((c.FirstParameter() + c.LastParameter()) / 2);
    };
    const gp_Pnt rounded = middle(edges(1));
    for (auto _ : state) {
        BRepAlgoAPI_Defeaturing defeaturing;
        defeaturing.SetShape(filleted);
        defeaturing.AddFaceToRemove(blendFace);
        defeaturing.SetRunParallel(Standard_False);
        defeaturing.Build();
        // The recovered edge: the sharp box's edge nearest the one first rounded.
        const TopoDS_Shape sharp = defeaturing.Shape();
        TopTools_IndexedMapOfShape sharpEdges;
        TopExp::MapShapes(sharp, TopAbs_EDGE, sharpEdges);
        int nearest = 1;
        double best = 1e9;
        for (int i = 1; i <= sharpEdges.Extent(); ++i) {
            const double d = middle(sharpEdges(i)).Distance(rounded);
            if (d < best) best = d, nearest = i;
        }
        BRepFilletAPI_MakeFillet again(sharp);
        again.Add(5, TopoDS::Edge(sharpEdges(nearest)));
        again.Build();
        benchmark::DoNotOptimize(again.Shape());
    }
}
BENCHMARK(BM_BlendRadiusChange_Occt)->Unit(benchmark::kMillisecond);


void BM_ChamferEveryEdgeOfBoxWithBossBesideOcct(benchmark::State& state) {
    everyEdgeOfBoxWithBossBesideOcct<BRepFilletAPI_MakeChamfer>(state, "chamfer", [](const std::vector<int>& edges) {
        int n = 0, *out = nullptr;
        const bool set = PK_EDGE_set_blend_chamfer(int(edges.size()), edges.data(), 0.002, 0.002, nullptr, nullptr,
                                                   &n, &out) == 0;
        PK_MEMORY_free(out);
        return set;
    });
}
BENCHMARK(BM_ChamferEveryEdgeOfBoxWithBossBesideOcct)->Unit(benchmark::kMillisecond)->UseManualTime();

// The top of a plate with a grid of holes raised by 1 mm, the holes' sides stretching
// with it: the layer's face offset (checked, tags carried) beside OCCT's offset of the
// same face alone.
void BM_OffsetTopOfHoledPlateBesideOcct(benchmark::State& state) {
    Session session;
    const int n = bench::sized(kOffsetPlateHoles, 2);
    const int body = plate(n);
    const int top = faceNearTop(body, 0.01);
    const int start = session.mark();
    const TopoDS_Shape shape = occtPlate(n);
    const TopoDS_Face occtTop = occtTopOf(shape);
    bench::SideBySide sides;
    for (auto _ : state) {
        bool done = true;
        sides.ours([&] {
            const double offset = 0.001;
            pkx::FaceOffsetOptions options;
            pkx::TrackResults tracking;
            PK_TOPOL_local_r_t local;
            done = PK_FACE_offset_2(1, &top, &offset, 1e-8, &options, &tracking, &local) == 0;
            PK_ENTITY_track_r_f(&tracking);
            PK_TOPOL_local_r_f(&local);
        });
        if (!done) {
            refuse(state, "offset");
            break;
        }
        sides.reference([&] {
            BRepOffset_MakeOffset offset;
            offset.Initialize(shape, 0, 1e-5, BRepOffset_Skin, Standard_False, Standard_False, GeomAbs_Intersection);
            offset.SetOffsetOnFace(occtTop, 1.0);
            offset.MakeOffsetShape();
            benchmark::DoNotOptimize(offset.Shape());
        });
        sides.setIterationTime(state);
        state.PauseTiming();
        Session::go(start);
        state.ResumeTiming();
    }
    sides.report(state);
}
BENCHMARK(BM_OffsetTopOfHoledPlateBesideOcct)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
