// What one more copy of an imported body costs, by owner, beside raw OCCT holding the
// same file read and meshed at the display tolerances, in the same run: a 200 x 120 x 10
// plate with 50 holes of 6 mm whose top edges are rounded 0.5 mm, and OCCT's linkrods
// sample. The kernel's shape and triangulation, the engine's drawing, the view's store
// (records, marks, ranges) and what else the push and a frame leave held: with a
// display, the GL copy the software rasteriser keeps in the process. Counters in
// kilobytes a copy and bytes a triangle; the first copy of each side is not counted,
// since it also pays what the process keeps once.
#include "app/services/usersettings.h"
#include "app/view3d/renderview.h"
#include "app/view3d/vertexbufferstore.h"
#include "bench/benchapplication.h"
#include "bench/quickrun.h"
#include "bridge/bridgerelay.h"
#include "bridge/qtbridge.h"
#include "engine/atomicdatabase.h"
#include "engine/base/dispatch.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidstep.h"
#include "kernel/pk.h"
#include "kernel/pkedits.h"
#include "tests/support/liveheap.h"
#include "tests/support/recordingenginecalls.h"
#include "tests/support/tempfolder.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

zp::Engine& engine() { return zp::Engine::shared(); }

constexpr char kLinkrods[] = "/usr/share/opencascade/data/step/linkrods.step";
constexpr double kDisplayAngle = M_PI / 30;  // 6 degrees
constexpr double kDisplayChordMm = 0.1;

std::size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

// Live heap and resident size, after freed pages went back.
struct Sample {
    double heap = 0, resident = 0;
    static Sample now() {
        const double heap = double(zp::test::liveHeapBytes());
        return {heap, double(residentBytes())};
    }
    Sample operator-(Sample const& o) const { return {heap - o.heap, resident - o.resident}; }
};

struct MemoryProject {
    MemoryProject() {
        engine().projectManager.setProjectsFolder(folder.path.string());
        engine().startEngine();
        engine().openProjectStep1LoadFromDB(engine().createNewProject("Memory"));
        engine().openProjectStep2UpdateUI();
        zp::drainMainQueue();
    }
    ~MemoryProject() {
        engine().closeProject();
        zp::drainMainQueue();
        engine().startEngine();
    }
    zp::test::TempFolder folder;
};

std::vector<std::shared_ptr<zp::ParasolidBodyElement>> bodies() {
    return engine().database->perform([](std::shared_ptr<zp::Database> const& document) {
        std::vector<std::shared_ptr<zp::ParasolidBodyElement>> found;
        for (auto const& element : document->elements)
            if (auto body = std::dynamic_pointer_cast<zp::ParasolidBodyElement>(element)) found.push_back(body);
        return found;
    });
}

// 200 x 120 x 10 mm with holes of 3 mm radius on a 10 x 5 grid (fewer in a quick run),
// the top edge of each hole rounded 0.5 mm; written as STEP by our own translator.
bool writeHoledPlate(std::string const& path, int columns, int rows) {
    MemoryProject project;
    std::vector<double> holes;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i) holes.insert(holes.end(), {0.01 + 0.02 * i, 0.012 + 0.024 * j, 0.003});
    const double corner[3] = {0, 0, 0}, size[3] = {0.2, 0.12, 0.01};
    int plate = 0;
    if (PKX_BODY_create_plate(corner, size, columns * rows, holes.data(), &plate) != 0) return false;
    int n = 0, *edges = nullptr;
    PK_BODY_ask_edges(plate, &n, &edges);
    std::vector<int> top;
    for (int i = 0; i < n; ++i) {
        int curve = 0, curveClass = 0;
        double ends[2][3] = {};
        if (PK_EDGE_ask_geometry(edges[i], false, &curve, &curveClass, ends, nullptr, nullptr) != 0) continue;
        if (curveClass == pkx::cls::circle && std::abs(ends[0][2] - 0.01) < 1e-6) top.push_back(edges[i]);
    }
    PK_MEMORY_free(edges);
    int made = 0, *out = nullptr;
    if (PK_EDGE_set_blend_constant(int(top.size()), top.data(), 0.0005, nullptr, &made, &out) != 0) return false;
    PK_MEMORY_free(out);
    int nFaces = 0, fault = 0, *faces = nullptr;
    pkx::BlendInfo* infos = nullptr;
    const int fixed = PK_BODY_fix_blends(plate, nullptr, &nFaces, &faces, &infos, &fault);
    PK_MEMORY_free(faces);
    PK_MEMORY_free(infos);
    if (fixed != 0 || fault != pkx::token::fix_blends_ok) return false;
    auto element = std::make_shared<zp::ParasolidBodyElement>(plate);
    element->visibility = zp::Element::Visible;
    engine().database->perform([&](std::shared_ptr<zp::Database> const& document) { document->append(element); });
    return zp::parasolidstep::exportFile(path, {}) == 0;
}

// The view the program draws with, fed through the bridge the engine pushes to.
struct View {
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    zp::test::RecordingEngineCalls calls;
    ViewParameters parameters{calls, settings, [] { return 0.0; }};
    view3d::VertexBufferStore store;
    std::unique_ptr<view3d::RenderView> window;

    explicit View(bool draw) {
        store.setGridStepSource([] { return 0.01; });
        if (draw) {
            window = std::make_unique<view3d::RenderView>(store, parameters,
                                                          QStringLiteral(MORVEL_RESOURCE_DIR "/fontatlas.png"));
            window->resize(800, 600);
            window->show();
            if (!QTest::qWaitForWindowExposed(window.get())) window.reset();
        }
        BridgeRelay::shared().setMeshDelegate(window ? static_cast<QObject*>(window.get()) : &owner, &store);
        engine().bridge = std::make_shared<zp::QtBridge>();
    }
    ~View() {
        BridgeRelay::shared().setMeshDelegate(nullptr, nullptr);
        engine().bridge = std::make_shared<zp::Bridge>();
    }
    void frame() {
        if (window) window->grabFramebuffer();
    }
    QObject owner;
};

// Until the engine's queue and the batches the relay posted have all run.
void settle() {
    for (int round = 0; round < 4; ++round) {
        zp::drainMainQueue();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Bytes of the records a drawing holds, as allocated.
double drawingBytes(zp::DrawableGeometry const& g) {
    double bytes = double(g.meshElementTriangles->capacity() * sizeof(zp::MeshElementTriangle) +
                          g.transparentMeshElementTriangles->capacity() * sizeof(zp::TransparentMeshElementTriangle) +
                          g.meshContourTriangles->capacity() * sizeof(zp::MeshContourTriangle) +
                          g.drawablePolylines->capacity() * sizeof(zp::DrawablePolyline));
    for (auto const& p : *g.drawablePolylines)
        if (p.vertices) bytes += double(p.vertices->capacity() * sizeof(zp::float3) + 32);
    for (auto const& mesh : g.faceMeshes) bytes += double(mesh->allocatedBytes());
    return bytes;
}

struct Owners {
    Sample total;
    double kernel = 0, drawing = 0, store = 0, gl = 0;
    double triangles = 0;
};

template <class Buffer> double bufferBytes(Buffer const& b) {
    return double(b.mesh.capacity() * sizeof(b.mesh[0]) + b.states.capacity() + b.indexes.capacity() * sizeof(b.indexes[0]));
}

// What the store holds for the engine's model.
double storeBytes(view3d::VertexBufferStore const& s) {
    return bufferBytes(s.triangleMeshBuffer) + bufferBytes(s.transparentTriangleMeshBuffer) +
           bufferBytes(s.polylinesVertexBuffer) + bufferBytes(s.contourMeshBuffer);
}

// Copies of the file handed in one after the other, each pushed and drawn; the
// figures of every copy but the first. The import runs with nothing listening, so
// that the kernel and the drawing are measured apart from the push that follows.
Owners oursPerCopy(std::string const& path, int copies, bool draw) {
    MemoryProject project;
    View view(draw);
    Owners owners;
    Sample start;
    double storeBefore = 0;
    for (int copy = 0; copy <= copies; ++copy) {
        if (copy == 1) start = Sample::now();
        const std::size_t known = bodies().size();
        const Sample before = Sample::now();
        engine().bridge = std::make_shared<zp::Bridge>();
        zp::parasolidstep::importFile(path);
        settle();
        const Sample imported = Sample::now();
        engine().bridge = std::make_shared<zp::QtBridge>();
        engine().database->perform([](std::shared_ptr<zp::Database> const& d) { d->rebuildGPUVertexBuffer(); });
        settle();
        // The software rasteriser's threads let go of a frame's work after it is shown.
        view.frame();
        settle();
        view.frame();
        QTest::qWait(500);
        const Sample drawn = Sample::now();
        const double store = storeBytes(view.store);
        if (copy > 0) {
            double drawing = 0, triangles = 0;
            auto const all = bodies();
            for (std::size_t i = known; i < all.size(); ++i) {
                std::lock_guard lock(all[i]->drawable->mutex);
                drawing += drawingBytes(*all[i]->drawable->geometry);
                triangles += double(all[i]->drawable->geometry->stats().meshElementTriangleCount);
            }
            owners.drawing += drawing;
            owners.kernel += (imported - before).heap - drawing;
            owners.store += store - storeBefore;
            owners.gl += (drawn - imported).heap - (store - storeBefore);
            owners.triangles = triangles;
        }
        storeBefore = store;
    }
    owners.total = Sample::now() - start;
    for (double* v : {&owners.total.heap, &owners.total.resident, &owners.kernel, &owners.drawing, &owners.store,
                      &owners.gl})
        *v /= copies;
    return owners;
}

// Raw OCCT: the file read, meshed at the display tolerances, every copy kept.
Owners occtPerCopy(std::string const& path, int copies) {
    Owners owners;
    std::vector<TopoDS_Shape> kept;
    Sample start;
    for (int copy = 0; copy <= copies; ++copy) {
        if (copy == 1) start = Sample::now();
        STEPControl_Reader reader;
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) break;
        reader.TransferRoots();
        TopoDS_Shape shape = reader.OneShape();
        BRepMesh_IncrementalMesh mesh(shape, kDisplayChordMm, false, kDisplayAngle, true);
        kept.push_back(shape);
        if (copy == 0) continue;
        double triangles = 0;
        for (TopExp_Explorer f(shape, TopAbs_FACE); f.More(); f.Next()) {
            TopLoc_Location location;
            auto const t = BRep_Tool::Triangulation(TopoDS::Face(f.Current()), location);
            if (!t.IsNull()) triangles += t->NbTriangles();
        }
        owners.triangles = triangles;
    }
    owners.total = Sample::now() - start;
    owners.total.heap /= copies;
    owners.total.resident /= copies;
    return owners;
}

void report(benchmark::State& state, Owners const& ours, Owners const& occt) {
    const double kb = 1024, perTriangle = std::max(1.0, ours.triangles);
    state.counters["triangles"] = ours.triangles;
    state.counters["occtTriangles"] = occt.triangles;
    state.counters["residentPerCopyKB"] = ours.total.resident / kb;
    state.counters["heapPerCopyKB"] = ours.total.heap / kb;
    state.counters["occtResidentPerCopyKB"] = occt.total.resident / kb;
    state.counters["occtHeapPerCopyKB"] = occt.total.heap / kb;
    state.counters["residentRatio"] = occt.total.resident > 0 ? ours.total.resident / occt.total.resident : 0;
    state.counters["heapRatio"] = occt.total.heap > 0 ? ours.total.heap / occt.total.heap : 0;
    state.counters["residentBytesPerTriangle"] = ours.total.resident / perTriangle;
    state.counters["heapBytesPerTriangle"] = ours.total.heap / perTriangle;
    state.counters["occtHeapBytesPerTriangle"] = occt.total.heap / std::max(1.0, occt.triangles);
    state.counters["kernelBytesPerTriangle"] = ours.kernel / perTriangle;
    state.counters["drawingBytesPerTriangle"] = ours.drawing / perTriangle;
    state.counters["storeBytesPerTriangle"] = ours.store / perTriangle;
    state.counters["glBytesPerTriangle"] = ours.gl / perTriangle;
}

void measure(benchmark::State& state, std::string const& path, int copies) {
    benchApplication();
    const bool draw = std::getenv("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
    Owners ours, occt;
    for (auto _ : state) {
        occt = occtPerCopy(path, copies);
        ours = oursPerCopy(path, copies, draw);
    }
    if (ours.triangles == 0) {
        state.SkipWithError("the file gave no triangles");
        return;
    }
    report(state, ours, occt);
}

void BM_CopyOfFilletedHoledPlateMemory(benchmark::State& state) {
    zp::test::TempFolder folder;
    const std::string path = (folder.path / "plate.step").string();
    const bool quick = bench::quickRun();
    if (!writeHoledPlate(path, quick ? 2 : 10, quick ? 1 : 5)) {
        state.SkipWithError("the plate could not be made");
        return;
    }
    measure(state, path, bench::sized(5, 1));
}
BENCHMARK(BM_CopyOfFilletedHoledPlateMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyOfLinkrodsMemory(benchmark::State& state) {
    if (!std::filesystem::exists(kLinkrods)) {
        state.SkipWithError("OCCT's sample files are not installed");
        return;
    }
    measure(state, kLinkrods, bench::sized(5, 1));
}
BENCHMARK(BM_CopyOfLinkrodsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
