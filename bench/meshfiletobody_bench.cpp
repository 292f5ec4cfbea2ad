// Mesh to body on OCCT's sample meshes (motor.stl, sh2.stl of the occt-misc package)
// beside OCCT's faceted build on the same facets (bench/occtfacetedsolid.h). Ours is
// the road the tool takes, from the mesh element to the body elements. Files that are
// not installed skip the row.
#include "bench/occtfacetedsolid.h"
#include "bench/sidebyside.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/parasolid/stlio.h"
#include "kernel/pk.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace {

using namespace zp;

// The trailing slash matters, since file names are appended to this string directly.
const char* const kSampleFolder = "/usr/share/opencascade/data/stl/";

// The file's triangles in metres (the samples are drawn in millimetres).
std::vector<BaseTriangle<float3>> sampleTriangles(std::string const& name) {
    std::vector<BaseTriangle<float3>> triangles;
    std::ifstream in(kSampleFolder + name, std::ios::binary);
    // A file that can't be opened gives an empty list, which the benchmark takes as its cue to
    // skip the row.
    if (!in) return triangles;
    stlio::readStlFile(in, [&](stlio::Triangle const& t) {
        BaseTriangle<float3> out;
        // The scaling is done in double and narrowed to float last, so a corner at 25.4 in the
        // file becomes 0.0254.
        for (size_t k = 0; k < 3; ++k)
            out.corners[k] = {float(t.corners[k].x * 1e-3), float(t.corners[k].y * 1e-3), float(t.corners[k].z * 1e-3)};
        triangles.push_back(out);
    });
    return triangles;
}

void BM_MeshFileToBody(benchmark::State& state, const char* file) {
    const auto triangles = sampleTriangles(file);
    if (triangles.empty()) {
        state.SkipWithError("the sample mesh is not installed (occt-misc)");
        return;
    }
    Engine::shared().clearDatabase();
    auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
    // The same facets in the form the OCCT build takes, converted here so that the copying stays
    // out of the reference time.
    std::vector<bench::FloatTriangle> corners;
    for (auto const& t : triangles) {
        bench::FloatTriangle c;
        for (size_t k = 0; k < 3; ++k) c[k] = {t.corners[k].x, t.corners[k].y, t.corners[k].z};
        corners.push_back(c);
    }
    bench::SideBySide timing;
    size_t bodies = 0, faces = 0;
    double bodyVolume = 0;
    for (auto _ : state) {
        // Declared outside the timed call so the bodies outlive it and can be measured off the
        // clock.
        std::vector<std::shared_ptr<ParasolidBodyElement>> made;
        timing.ours([&] { made = ParasolidMeshImporter::convertMeshToBody(mesh); });
        bodies = made.size();
        // Reset on each pass, so the counters describe the last conversion and not the sum of all
        // passes.
        bodyVolume = 0;
        faces = 0;
        for (auto const& body : made) {
            int n = 0;
            int* list = nullptr;
            // A return of 0 means success; after a failed query the body adds no faces to the
            // count.
            if (PK_BODY_ask_faces(body->bodyTag, &n, &list) == 0) faces += size_t(n);
            PK_MEMORY_free(list);
            double v = 0, mass = 0, cofg[3], periphery = 0;
            PK_TOPOL_eval_mass_props(1, &body->bodyTag, 1.0, nullptr, &v, &mass, cofg, nullptr, &periphery);
            bodyVolume += v;
        }
        // The bodies go only after the queries above, which need their tags, and outside both
        // timed calls.
        for (auto const& body : made) PK_ENTITY_delete(1, &body->bodyTag);
        timing.reference([&] { benchmark::DoNotOptimize(bench::occtFacetedSolid(corners)); });
        timing.setIterationTime(state);
    }
    timing.report(state);
    state.counters["facets"] = double(triangles.size());
    state.counters["bodies"] = double(bodies);
    state.counters["faces"] = double(faces);
    double meshVolume = 0;  // of the facets as they stand
    for (auto const& t : triangles) {
        const double3 a = convert<double>(t.corners[0]), b = convert<double>(t.corners[1]),
                      c = convert<double>(t.corners[2]);
        // Signed volume of the tetrahedron from the origin to the facet: corners (1,0,0), (0,1,0),
        // (0,0,1) give 1/6, and reversed winding gives -1/6. Over a closed, consistently wound
        // mesh the parts outside cancel.
        meshVolume += dot(a, cross(b, c)) / 6;
    }
    // A ratio near 1 means the conversion kept the volume; a zero sum would make the division
    // meaningless, so the counter is left out.
    if (meshVolume != 0) state.counters["volume_over_mesh"] = bodyVolume / meshVolume;
}
// UseManualTime makes the library take the time set in each pass, which leaves out the measuring
// and deleting of bodies.
BENCHMARK_CAPTURE(BM_MeshFileToBody, motor, "motor.stl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_MeshFileToBody, sh2, "sh2.stl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
