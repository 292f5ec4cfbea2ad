// The visible workplane's grid quad and axis lines, and the axis gizmo's mesh
// with its ray test.
#include "app/view3d/vertexbufferstore.h"

#include "engine/base/log.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace view3d {

namespace {

// The w argument decides how the translation counts: 1 moves a point, 0 leaves a direction
// unmoved. The resulting w is dropped without a divide, so the matrix must be affine.
float3 transformPoint(simd::double4x4 const& m, double x, double y, double z, double w) {
    auto const r = m * simd::double4{x, y, z, w};
    return {float(r.x), float(r.y), float(r.z)};
}

}  // namespace

// Both buffers are emptied and refilled from the workplane's matrix, so nothing from an earlier
// plane or grid step stays. The alpha of the colour is not used.
void VertexBufferStore::setWorkplane(zp::Workplane const& workplane, float4 color) {
    auto const& T = workplane.toWorld;
    workplanesVertexBuffer.clear();
    workplanePolylinesVertexBuffer.clear();

    // A step that is not positive would put the grid lines infinitely close: no grid then.
    double const g = gridStep ? gridStep() : 0.0;
    if (g > 0 && std::isfinite(g)) {
        // Grid steps from the centre to the quad's edge. With a step of 0.01, f is 1000 and the
        // texture coordinates run from -1000 to 1000, one unit per grid line.
        float const f = float(10.0 / g);
        float3 const normal = transformPoint(T, 0, 0, 1, 0);
        float3 const rgb{color.x, color.y, color.z};
        // Zigzag order, as a four-vertex strip needs; going round the outline would fold the quad.
        for (auto [x, y] : {std::pair{-10.0f, -10.0f}, {10.0f, -10.0f}, {-10.0f, 10.0f}, {10.0f, 10.0f}})
            workplanesVertexBuffer.mesh.push_back(
                {transformPoint(T, x, y, 0, 1), normal, rgb, float2{x / 10 * f, y / 10 * f}});
        workplanesVertexBuffer.appendRange(0, 4);
    }
    // Done without a grid too, so that the emptied buffer replaces the previous quad.
    workplanesVertexBuffer.recordPermanentPart();
    workplanesVertexBuffer.rebuildFrom(0);

    struct Axis {
        double dx, dy, dz;
        char const* colorName;
        uint32_t topology;
    };
    auto& lines = workplanePolylinesVertexBuffer;
    for (Axis const axis : {Axis{1, 0, 0, "mvlXAxis", 1}, Axis{0, 1, 0, "mvlYAxis", 2}, Axis{0, 0, 1, "mvlZAxis", 3}}) {
        float4 const axisColor = themeColor(axis.colorName, std::nullopt);
        // The three axes share one element id and differ only by the topology number, 1 to 3.
        MeshZephanId const id{uint8_t(zp::ZephanId::Type::Axis), zp::ZephanId::kReferenceElementId, axis.topology};
        auto point = [&](float t) { return transformPoint(T, axis.dx * t, axis.dy * t, axis.dz * t, 1); };
        float3 start = point(0);
        float u = 0;
        for (int j = 0; j < 100; ++j) {
            // The last piece ends at exactly 1, free of the rounding in 99 * 0.01f + 0.01f.
            float const t = j == 99 ? 1.0f : float(j) * 0.01f + 0.01f;
            float3 const end = point(t);
            auto const first = int64_t(lines.mesh.size());
            // Start and end are each stored twice at the same position, so a piece has length but
            // no width here. The 100 pieces give 400 vertices an axis.
            for (auto [p, uv] : {std::pair{start, u}, {end, u + 0.01f}, {start, u}, {end, u + 0.01f}})
                lines.mesh.push_back({p, axisColor, 1.5f, uv, 1.0f, 0, id, 0});
            lines.appendRange(first, 4);
            start = end;
            u += 0.01f;
        }
    }
    lines.recordPermanentPart();
    lines.rebuildFrom(0);
    // The index describes vertices that were just replaced, so its workplane part is emptied and
    // refilled before the marks are applied again.
    markIndex.clear(MarkIndex::Part::Workplane);
    markIndex.add(MarkIndex::Part::Workplane, MarkedBuffer::WorkplanePolylines, lines.mesh, 0, lines.mesh.size());
    reapplyMarks();
    notifyChanged();
}

void VertexBufferStore::loadGizmo(ColorScheme scheme) {
    std::string const path = resourceDirectory + "/Gizmo.obj";
    std::error_code ignored;
    // The error code overload reports a failed file query as false instead of throwing.
    if (resourceDirectory.empty() || !std::filesystem::is_regular_file(path, ignored)) {
        ::zp::logLine(::zp::LogLayer::app, "No Gizmo.obj found in resouces");
        return;
    }
    // A reader that was not set ends in the same failure as an unreadable file. Either way the
    // buffer is not yet touched and keeps its contents.
    auto groups = gizmoReader ? gizmoReader(path) : std::nullopt;
    if (!groups) {
        ::zp::logLine(::zp::LogLayer::app, "Unable to read the gizmo mesh " + path);
        return;
    }

    auto colorOf = [&](std::string const& name) -> float4 {
        char const* theme = nullptr;
        if (name == "X_Top" || name == "X_Cylinder") theme = "mvlGizmoXAxis";
        else if (name == "Y_Top" || name == "Y_Cylinder") theme = "mvlGizmoYAxis";
        else if (name == "Z_Top" || name == "Z_Cylinder") theme = "mvlGizmoZAxis";
        else if (name == "X_Bottom" || name == "Y_Bottom" || name == "Z_Bottom") theme = "mvlGizmoOppositeAxis";
        // Group names outside the lists above get opaque black.
        return theme ? themeColor(theme, scheme) : float4{0, 0, 0, 1};
    };

    auto& buffer = gizmoMeshBuffer;
    buffer.clear();
    for (auto const& group : *groups) {
        float4 const color = colorOf(group.name);
        auto const start = int64_t(buffer.mesh.size());
        for (auto const& v : group.vertices) buffer.mesh.push_back({v.position, v.normal, color, v.id, 0});
        // The group name travels with its vertex range, because hitTestGizmo answers with it.
        buffer.indexes.push_back({start, int64_t(group.vertices.size()), 0, group.name});
    }
    buffer.recordPermanentPart();
    buffer.rebuildFrom(0);
    notifyChanged();
}

// Solves each triangle for the barycentric weights u and v of the crossing point, and stops at the
// first triangle that passes every test.
std::optional<std::string> VertexBufferStore::hitTestGizmo(float3 origin, float3 direction) const {
    using simd::double3;
    auto toDouble = [](float3 v) { return double3{v.x, v.y, v.z}; };
    double3 const o = toDouble(origin), d = toDouble(direction);
    constexpr double kParallel = 2.220446049250313e-16;
    auto const& mesh = gizmoMeshBuffer.mesh;
    for (auto const& range : gizmoMeshBuffer.indexes) {
        auto const end = std::min<int64_t>(range.vertexStart + range.vertexCount, int64_t(mesh.size()));
        // Leftover vertices that make no full triangle are skipped: with 8 vertices from 0,
        // triangles start at 0 and 3, and 6 fails the test.
        for (int64_t i = range.vertexStart; i + 2 < end; i += 3) {
            auto const& v2 = mesh[std::size_t(i + 2)];
            // The third vertex's normal stands for the whole triangle.
            if (simd::dot(v2.normal, direction) > 0) continue;  // faces away from the ray
            double3 const a = toDouble(mesh[std::size_t(i)].position);
            double3 const e1 = toDouble(mesh[std::size_t(i + 1)].position) - a;
            double3 const e2 = toDouble(v2.position) - a;
            double3 const p = simd::cross(d, e2);
            double const det = simd::dot(e1, p);
            // Near zero the ray lies along the triangle's plane or the triangle has no area, and
            // the division below would blow up.
            if (std::abs(det) < kParallel) continue;
            double const inv = 1.0 / det;
            double3 const s = o - a;
            double const u = simd::dot(s, p) * inv;
            if (u < 0 || u > 1) continue;
            double3 const q = simd::cross(s, e1);
            double const v = simd::dot(d, q) * inv;
            // Beyond the edge opposite the first vertex: u = 0.7 and v = 0.4 each fit, but their
            // sum of 1.1 lies outside.
            if (v < 0 || u + v > 1) continue;
            return range.name;
        }
    }
    return std::nullopt;
}

}  // namespace view3d
