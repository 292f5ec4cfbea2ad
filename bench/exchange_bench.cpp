// File exchange beside OCCT called directly on the same data: mesh to body against
// the usual route (one face per triangle, sewing, a solid), STEP import against
// OCCT's XCAF reader, STL export against OCCT's mesher and STL writer, and STL import.
#include "bench/quickrun.h"
#include "bench/sidebyside.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/meshexport.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "kernel/pkexchange.h"
#include "kernel/psstep.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <StlAPI_Writer.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <XCAFApp_Application.hxx>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

namespace {

using namespace zp;

// Registered as the STEP writer's info callback, to drop its messages instead of mixing them into
// the benchmark's output.
void quiet(const char*) {}

// A sphere of the given radius (metres) as rings x segments x 2 triangles.
std::vector<BaseTriangle<float3>> sphereTriangles(float radius, int rings, int segments) {
    // Ring 0 is the pole at +z and the last ring the pole at -z; segments run around the z axis.
    auto at = [&](int ring, int segment) {
        const double theta = std::numbers::pi * ring / rings, phi = 2 * std::numbers::pi * segment / segments;
        return float3{float(radius * std::sin(theta) * std::cos(phi)), float(radius * std::sin(theta) * std::sin(phi)),
                      float(radius * std::cos(theta))};
    };
    std::vector<BaseTriangle<float3>> triangles;
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            const float3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
            // At a pole two corners of the quad fall together, so the first and last rings give
            // one triangle per segment instead of a sliver as well. The count is therefore 2 *
            // segments * (rings - 1): 76 rings of 90 make 13,500. Both windings face outwards.
            if (r != 0) triangles.push_back({{a, b, d}});
            if (r != rings - 1) triangles.push_back({{b, c, d}});
        }
    return triangles;
}

// Empties the shared engine's database when constructed. Held as a function-local static, it does
// so once per benchmark function, not again when the library calls the function anew with another
// iteration count.
struct Session {
    Session() { Engine::shared().clearDatabase(); }
};

void BM_MeshToBody(benchmark::State& state) {
    static Session session;
    // Built once outside the loop, so only the conversion is timed, on the same 13,500 triangles
    // in each pass.
    auto mesh = MeshElement::makeMeshElementFromTriangle(sphereTriangles(0.05f, 76, 90));
    for (auto _ : state) {
        auto bodies = ParasolidMeshImporter::convertMeshToBody(mesh);
        // Deleting the bodies keeps the session from growing with each iteration; the clock is
        // stopped because that is not part of the conversion.
        state.PauseTiming();
        for (auto const& b : bodies) PK_ENTITY_delete(1, &b->bodyTag);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(mesh->triangles->size());
}
BENCHMARK(BM_MeshToBody)->Unit(benchmark::kMillisecond);

// A torus fits no plane, cylinder, cone or sphere: its faces stay facets, the costly case.
std::vector<BaseTriangle<float3>> torusTriangles(float major, float minor, int rings, int segments) {
    auto at = [&](int ring, int segment) {
        const double theta = 2 * std::numbers::pi * ring / rings, phi = 2 * std::numbers::pi * segment / segments;
        // Distance from the z axis: from major - minor on the inside, 35 mm with the values used
        // below, to major + minor on the outside, 65 mm.
        const double r = major + minor * std::cos(theta);
        return float3{float(r * std::cos(phi)), float(r * std::sin(phi)), float(minor * std::sin(theta))};
    };
    std::vector<BaseTriangle<float3>> triangles;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            const float3 a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            // The corners go round the other way than in the sphere, because theta climbs from the
            // equator here and descends from the pole there. Both orders give normals that face
            // outwards.
            triangles.push_back({{a, d, b}});
            triangles.push_back({{b, d, c}});
        }
    return triangles;
}

void BM_MeshToBody_Faceted(benchmark::State& state) {
    static Session session;
    // 75 * 90 * 2 is 13,500 triangles, the same as the sphere's, so the two rows differ in shape
    // and not in size.
    auto mesh = MeshElement::makeMeshElementFromTriangle(torusTriangles(0.05f, 0.015f, 75, 90));
    for (auto _ : state) {
        auto bodies = ParasolidMeshImporter::convertMeshToBody(mesh);
        state.PauseTiming();
        for (auto const& b : bodies) PK_ENTITY_delete(1, &b->bodyTag);
        state.ResumeTiming();
    }
    state.counters["triangles"] = double(mesh->triangles->size());
}
BENCHMARK(BM_MeshToBody_Faceted)->Unit(benchmark::kMillisecond);

void BM_MeshToBody_OcctSewing(benchmark::State& state) {
    const auto triangles = sphereTriangles(50.0f, bench::sized(76, 12), bench::sized(90, 12));  // millimetres, as the kernel holds them
    for (auto _ : state) {
        // The sewing tolerance, in millimetres here. It lies above the spacing of floats near 50,
        // about 4e-6, so corners that differ only by rounding still join.
        BRepBuilderAPI_Sewing sewing(1e-5);
        for (auto const& t : triangles) {
            BRepBuilderAPI_MakePolygon polygon;
            for (float3 p : t.corners) polygon.Add(gp_Pnt(p.x, p.y, p.z));
            polygon.Close();
            BRepBuilderAPI_MakeFace face(polygon.Wire(), Standard_True);
            // A builder that failed has no face to give and asking for it would throw, so such a
            // triangle is left out.
            if (face.IsDone()) sewing.Add(face.Face());
        }
        sewing.Perform();
        // The cast relies on the triangles having sewn into one shell; separate pieces would come
        // back as a compound, which is not a shell.
        BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sewing.SewedShape()));
        benchmark::DoNotOptimize(solid.Solid());
    }
    state.counters["triangles"] = double(triangles.size());
}
BENCHMARK(BM_MeshToBody_OcctSewing)->Unit(benchmark::kMillisecond);

// The static is initialised on the first call only, so both STEP read benchmarks share one file
// and it is written once per process.
std::string stepFile() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "morvel-bench-exchange.step").string();
        // The result is unused: the call makes sure the shared engine exists before the kernel is
        // asked for bodies.
        Engine::shared();
        std::vector<int> parts;
        for (int i = 0; i < bench::sized(1000, 10); ++i) {
            // Boxes 10 mm wide at a step of 20 mm, which leaves 10 mm between neighbours, so no
            // two touch.
            double corner[3] = {0.02 * i, 0, 0}, size[3] = {0.01, 0.01, 0.01};
            int body = 0;
            PKX_BODY_create_box(corner, size, &body);
            parts.push_back(body);
        }
        PsStepApi api;
        // The options belong to the class and not to this api object, so they outlast it. The
        // reset has to come before the setting, which it would otherwise undo.
        PSSTEP_OPTION::ResetOptions();
        PSSTEP_OPTION::PSSTEP_SetWriteAP242(true);
        api.GetMessageHandler(true)->RegisterInfoCallback(quiet);
        api.Write(int(parts.size()), parts.data(), SPAIFile(p.c_str()));
        // The file now holds the parts; left in the session, the originals would still be there
        // during the reads.
        PK_ENTITY_delete(int(parts.size()), parts.data());
        return p;
    }();
    return path;
}

// Our import beside OCCT's XCAF reader with names and colours, in turn within each
// iteration. Ours also makes the parts' body records with their tags and attributes.
void BM_StepRead(benchmark::State& state) {
    // Fetched before the loop, so that making the file on the first call is not timed.
    const std::string path = stepFile();
    bench::SideBySide pair;
    for (auto _ : state) {
        int n = 0;
        int* parts = nullptr;
        pair.ours([&] {
            PsStepApi api;
            PSSTEP_OPTION::ResetOptions();
            PSSTEP_OPTION::PSSTEP_SetStepToPsAttribTransfOpt(true);
            api.Read(SPAIFile(path.c_str()), &n, &parts);
        });
        // Kept out of the measured lambda. The entities go first, because the delete reads their
        // tags from the array that is freed next.
        PK_ENTITY_delete(n, parts);
        PK_MEMORY_free(parts);
        pair.reference([&] {
            Handle(TDocStd_Document) doc;
            XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
            STEPCAFControl_Reader reader;
            reader.SetColorMode(true);
            reader.SetNameMode(true);
            reader.ReadFile(path.c_str());
            reader.Transfer(doc);
            // The application keeps a document open until it is closed, so without this each
            // iteration would leave one behind.
            XCAFApp_Application::GetApplication()->Close(doc);
        });
        // The benchmark is registered with manual time, so each iteration has to set its own.
        pair.setIterationTime(state);
    }
    pair.report(state);
    state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_StepRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::iterations(3));

// The reference reader on its own, timed by the library's clock and without our import running in
// between.
void BM_StepRead_OcctXcaf(benchmark::State& state) {
    const std::string path = stepFile();
    for (auto _ : state) {
        Handle(TDocStd_Document) doc;
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", doc);
        STEPCAFControl_Reader reader;
        reader.SetColorMode(true);
        reader.SetNameMode(true);
        reader.ReadFile(path.c_str());
        reader.Transfer(doc);
        XCAFApp_Application::GetApplication()->Close(doc);
    }
}
BENCHMARK(BM_StepRead_OcctXcaf)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(3));

// About a million facets: a sphere body meshed finely.
constexpr double sphereRadiusMm = 50;
const double fineDeflectionMm = bench::sized(0.0012, 0.1);
// With 708 rings and segments sphereTriangles gives 2 * 708 * 707 = 1,001,112 triangles.
const int sphereSteps = bench::sized(708, 60);

void BM_StlExportOfMeshElement(benchmark::State& state) {
    static Session session;
    auto database = Engine::shared().database;
    auto mesh = MeshElement::makeMeshElementFromTriangle(sphereTriangles(0.05f, sphereSteps, sphereSteps));
    // The export call takes only a path and options, so the mesh has to be in the shared database
    // to be written.
    database->perform([&](std::shared_ptr<Database> const& document) { document->elements.push_back(mesh); });
    const std::string path = (std::filesystem::temp_directory_path() / "morvel-bench-export.stl").string();
    for (auto _ : state) benchmark::DoNotOptimize(parasolid::exportFile(path, ExportOptions::STL{}));
    // Empties the document again, so that later benchmarks do not find this mesh in it.
    database->perform([&](std::shared_ptr<Database> const& document) { document->elements.clear(); });
    state.counters["facets"] = double(mesh->triangles->size());
    std::filesystem::remove(path);
}
BENCHMARK(BM_StlExportOfMeshElement)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

void BM_StlExport_OcctMesherAndWriter(benchmark::State& state) {
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(sphereRadiusMm).Shape();
    const std::string path = (std::filesystem::temp_directory_path() / "morvel-bench-occt.stl").string();
    size_t facets = 0;
    for (auto _ : state) {
        TopoDS_Shape copy = sphere;
        // The deflection is an absolute length, not relative to edge size; 0.5 is the angular
        // limit in radians and the last argument turns on parallel meshing.
        BRepMesh_IncrementalMesh mesher(copy, fineDeflectionMm, Standard_False, 0.5, Standard_True);
        StlAPI_Writer writer;
        writer.ASCIIMode() = Standard_False;
        writer.Write(copy, path.c_str());
        // Binary STL has an 84-byte header and 50 bytes per facet. The header adds one to the
        // quotient: 1,000 facets make 50,084 bytes and give 1,001.
        facets = std::filesystem::file_size(path) / 50;
    }
    state.counters["facets"] = double(facets);
    std::filesystem::remove(path);
}
BENCHMARK(BM_StlExport_OcctMesherAndWriter)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

void BM_StlImport(benchmark::State& state) {
    static Session session;
    const std::string path = (std::filesystem::temp_directory_path() / "morvel-bench-import.stl").string();
    {
        auto database = Engine::shared().database;
        auto mesh = MeshElement::makeMeshElementFromTriangle(sphereTriangles(0.05f, sphereSteps, sphereSteps));
        database->perform([&](std::shared_ptr<Database> const& document) { document->elements.push_back(mesh); });
        parasolid::exportFile(path, ExportOptions::STL{});
        // The input is on disk by now. Clearing the document and leaving the block drop both
        // references held here to the source mesh before the timed reads begin.
        database->perform([&](std::shared_ptr<Database> const& document) { document->elements.clear(); });
    }
    for (auto _ : state) {
        // The result lives for one iteration, so releasing it falls within the measured time.
        auto solids = ParasolidMeshImporter::readStlFileSolids(path, UnitLength::Millimeter, {});
        benchmark::DoNotOptimize(solids);
    }
    // Taken from the file size at 50 bytes a facet, so it has to come before the file is removed.
    state.counters["triangles"] = double(std::filesystem::file_size(path) / 50);
    std::filesystem::remove(path);
}
BENCHMARK(BM_StlImport)->Unit(benchmark::kMillisecond)->Iterations(bench::iterations(2));

}  // namespace
