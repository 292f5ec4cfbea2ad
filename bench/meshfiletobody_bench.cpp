// Mesh to body on OCCT's sample meshes (motor.stl, sh2.stl of the occt-misc package)
// beside OCCT's faceted build on the same facets: one planar face per facet on shared
// edges and vertices, closed into a solid. Ours is the road the tool takes, from the
// mesh element to the body elements. Files that are not installed skip the row.
#include "bench/sidebyside.h"
#include "engine/engine.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/parasolid/stlio.h"
#include "kernel/pk.h"

#include <BRep_Builder.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <benchmark/benchmark.h>
#include <gp_Pln.hxx>

#include <array>
#include <fstream>
#include <map>
#include <string>

namespace {

using namespace zp;

const char* const kSampleFolder = "/usr/share/opencascade/data/stl/";

// The file's triangles in metres (the samples are drawn in millimetres).
std::vector<BaseTriangle<float3>> sampleTriangles(std::string const& name) {
    std::vector<BaseTriangle<float3>> triangles;
    std::ifstream in(kSampleFolder + name, std::ios::binary);
    if (!in) return triangles;
    stlio::readStlFile(in, [&](stlio::Triangle const& t) {
        BaseTriangle<float3> out;
        for (size_t k = 0; k < 3; ++k)
            out.corners[k] = {float(t.corners[k].x * 1e-3), float(t.corners[k].y * 1e-3), float(t.corners[k].z * 1e-3)};
        triangles.push_back(out);
    });
    return triangles;
}

// One planar face per facet, in millimetres as the kernel holds shapes; corners that
// are the same point share a vertex and two facets on one side share its edge.
TopoDS_Shape occtFacetedSolid(std::vector<BaseTriangle<float3>> const& triangles) {
    using Key = std::array<float, 3>;
    BRep_Builder builder;
    std::map<Key, TopoDS_Vertex> vertices;
    std::map<std::pair<Key, Key>, TopoDS_Edge> edges;
    auto vertex = [&](Key const& k) {
        auto [it, inserted] = vertices.try_emplace(k);
        if (inserted) builder.MakeVertex(it->second, gp_Pnt(k[0] * 1e3, k[1] * 1e3, k[2] * 1e3), 1e-5);
        return it->second;
    };
    auto edge = [&](Key const& a, Key const& b) {
        const bool forward = a < b;
        const Key& low = forward ? a : b;
        const Key& high = forward ? b : a;
        auto [it, inserted] = edges.try_emplace({low, high});
        if (inserted) {
            const gp_Pnt p(low[0] * 1e3, low[1] * 1e3, low[2] * 1e3), q(high[0] * 1e3, high[1] * 1e3, high[2] * 1e3);
            builder.MakeEdge(it->second, new Geom_Line(p, gp_Dir(gp_Vec(p, q))), 1e-5);
            builder.Add(it->second, vertex(low).Oriented(TopAbs_FORWARD));
            builder.Add(it->second, vertex(high).Oriented(TopAbs_REVERSED));
            builder.Range(it->second, 0, p.Distance(q));
        }
        return TopoDS::Edge(it->second.Oriented(forward ? TopAbs_FORWARD : TopAbs_REVERSED));
    };
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (auto const& t : triangles) {
        Key k[3];
        gp_Pnt p[3];
        for (size_t i = 0; i < 3; ++i) {
            k[i] = {t.corners[i].x, t.corners[i].y, t.corners[i].z};
            p[i] = gp_Pnt(k[i][0] * 1e3, k[i][1] * 1e3, k[i][2] * 1e3);
        }
        const gp_Vec normal = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        if (normal.Magnitude() <= 0 || k[0] == k[1] || k[1] == k[2] || k[0] == k[2]) continue;
        TopoDS_Face face;
        builder.MakeFace(face, new Geom_Plane(p[0], gp_Dir(normal)), 1e-5);
        TopoDS_Wire wire;
        builder.MakeWire(wire);
        TopoDS_Edge sides[3];
        for (size_t i = 0; i < 3; ++i) {
            sides[i] = edge(k[i], k[(i + 1) % 3]);
            builder.Add(wire, sides[i]);
        }
        wire.Closed(true);
        builder.Add(face, wire);
        builder.Add(shell, face);
    }
    shell.Closed(true);
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

void BM_MeshFileToBody(benchmark::State& state, const char* file) {
    const auto triangles = sampleTriangles(file);
    if (triangles.empty()) {
        state.SkipWithError("the sample mesh is not installed (occt-misc)");
        return;
    }
    Engine::shared().clearDatabase();
    auto mesh = MeshElement::makeMeshElementFromTriangle(triangles);
    bench::SideBySide timing;
    size_t bodies = 0, faces = 0;
    double bodyVolume = 0;
    for (auto _ : state) {
        std::vector<std::shared_ptr<ParasolidBodyElement>> made;
        timing.ours([&] { made = ParasolidMeshImporter::convertMeshToBody(mesh); });
        bodies = made.size();
        bodyVolume = 0;
        faces = 0;
        for (auto const& body : made) {
            int n = 0;
            int* list = nullptr;
            if (PK_BODY_ask_faces(body->bodyTag, &n, &list) == 0) faces += size_t(n);
            PK_MEMORY_free(list);
            double v = 0, mass = 0, cofg[3], periphery = 0;
            PK_TOPOL_eval_mass_props(1, &body->bodyTag, 1.0, nullptr, &v, &mass, cofg, nullptr, &periphery);
            bodyVolume += v;
        }
        for (auto const& body : made) PK_ENTITY_delete(1, &body->bodyTag);
        timing.reference([&] { benchmark::DoNotOptimize(occtFacetedSolid(triangles)); });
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
        meshVolume += dot(a, cross(b, c)) / 6;
    }
    if (meshVolume != 0) state.counters["volume_over_mesh"] = bodyVolume / meshVolume;
}
BENCHMARK_CAPTURE(BM_MeshFileToBody, motor, "motor.stl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_MeshFileToBody, sh2, "sh2.stl")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
