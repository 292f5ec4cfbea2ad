// What the vertex-buffer store receives from the engine, always on the main
// thread. Addresses are valid only during the call: copy what you keep. A batch
// from a begin to its end arrives within one main-thread turn.
#pragma once

#include "engine/base/simd.h"
#include "engine/drawablegeometry.h"
#include "engine/workplane.h"
#include "engine/zephanid.h"

#include <QString>

#include <cstdint>
#include <span>

class MeshDelegate {
public:
    virtual ~MeshDelegate() = default;

    // Permanent buffers (the model).
    virtual void beginUpdatingBuffers() = 0;
    virtual void triangleVertices(std::span<const zp::MeshElementTriangle> triangles) = 0;
    virtual void transparentTriangleVertices(std::span<const zp::TransparentMeshElementTriangle> triangles) = 0;
    virtual void overlappedTriangleVertices(std::span<const zp::OverlappedMeshTriangle> triangles) = 0;
    virtual void polyline(float lineWidth, zp::float4 color, uint8_t style, zp::ZephanId id,
                          std::span<const zp::float3> vertices) = 0;
    virtual void setWorkplane(zp::Workplane const& workplane, zp::float4 color) = 0;
    virtual void text(std::span<const zp::MeshTextVertex> vertices) = 0;
    virtual void symbol(zp::MeshSymbolVertex const& symbol) = 0;
    // A label that was not valid UTF-8 arrives as a null string.
    virtual void tooltip(zp::float3 position, QString const& label) = 0;
    virtual void contourVertices(std::span<const zp::MeshContourTriangle> triangles) = 0;
    // A body's opaque faces; the mesh never changes, so it may be kept. By default it
    // arrives as triangle records.
    virtual void faceMesh(zp::FaceMesh const& mesh) {
        std::vector<zp::MeshElementTriangle> records;
        mesh.appendTriangles(records);
        triangleVertices(records);
    }
    virtual void endUpdatingBuffers() = 0;

    // Temporary buffers (the active tool's preview).
    virtual void beginUpdatingTemporaryBuffers() = 0;
    virtual void temporaryTriangleVertices(std::span<const zp::MeshElementTriangle> triangles) = 0;
    virtual void temporaryTransparentTriangleVertices(std::span<const zp::TransparentMeshElementTriangle> triangles) = 0;
    virtual void overlappedTemporaryTriangleVertices(std::span<const zp::OverlappedMeshTriangle> triangles) = 0;
    virtual void temporaryPolyline(float lineWidth, zp::float4 color, uint8_t style, zp::ZephanId id,
                                   std::span<const zp::float3> vertices) = 0;
    virtual void temporaryText(std::span<const zp::MeshTextVertex> vertices) = 0;
    virtual void temporarySymbol(zp::MeshSymbolVertex const& symbol) = 0;
    virtual void temporaryTooltip(zp::float3 position, QString const& label) = 0;
    virtual void temporaryContourVertices(std::span<const zp::MeshContourTriangle> triangles) = 0;
    virtual void temporaryFaceMesh(zp::FaceMesh const& mesh) {
        std::vector<zp::MeshElementTriangle> records;
        mesh.appendTriangles(records);
        temporaryTriangleVertices(records);
    }
    virtual void endUpdatingTemporaryBuffers() = 0;
};
