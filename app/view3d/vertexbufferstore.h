// Everything the 3D view draws apart from the per-frame uniforms: the engine's
// geometry (a permanent part and a temporary preview tail), the visible
// workplane, the axis gizmo, sprites and tooltip textures, with hover and
// selection marks. GL-free: the renderer uploads what is marked dirty.
// Main thread only; a batch (begin, appends, end) arrives within one turn.
#pragma once

#include "app/view3d/gpurecords.h"
#include "app/view3d/markindex.h"
#include "app/view3d/themecolors.h"
#include "app/view3d/vertexbuffer.h"
#include "bridge/meshdelegate.h"
#include "engine/drawablegeometry.h"
#include "engine/workplane.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace view3d {

// One named group of the gizmo mesh: three vertices per triangle.
struct GizmoMeshGroup {
    struct Vertex {
        float3 position;
        float3 normal;
        zp::ZephanId id;
    };
    std::string name;
    std::vector<Vertex> vertices;
};
// Reads a gizmo mesh file; none when the file cannot be read.
using GizmoMeshReader = std::function<std::optional<std::vector<GizmoMeshGroup>>(std::string const& path)>;

// The sprite ranges that use one texture, ready for one multi-draw.
struct SpriteBatch {
    int32_t textureIndex = 0;
    std::vector<int32_t> firsts;
    std::vector<int32_t> counts;
};

class VertexBufferStore final : public MeshDelegate {
public:
    struct ToolTipTexture {
        QString label;
        QImage texture;
    };

    VertexBufferStore();

    // --- collaborators -------------------------------------------------------------
    void setThemeColors(ThemeColorLookup lookup) { themeColor = std::move(lookup); }
    // The engine's grid step in metres, read by setWorkplane.
    void setGridStepSource(std::function<double()> source) { gridStep = std::move(source); }
    // Folder holding "Gizmo.obj".
    void setResourceDirectory(std::string directory) { resourceDirectory = std::move(directory); }
    void setGizmoMeshReader(GizmoMeshReader reader) { gizmoReader = std::move(reader); }
    // Called after every change a frame should show (a batch, marks, workplane, gizmo).
    void setChangeObserver(std::function<void()> observer) { changeObserver = std::move(observer); }

    // --- permanent update ------------------------------------------------------------
    void beginUpdatingBuffers() override;
    void triangleVertices(std::span<zp::MeshElementTriangle const> triangles) override;
    void transparentTriangleVertices(std::span<zp::TransparentMeshElementTriangle const> triangles) override;
    void overlappedTriangleVertices(std::span<zp::OverlappedMeshTriangle const> triangles) override;
    void polyline(float lineWidth, float4 color, uint8_t style, zp::ZephanId id,
                  std::span<float3 const> points) override;
    void text(std::span<zp::MeshTextVertex const> vertices) override;
    void symbol(zp::MeshSymbolVertex const& symbol) override;
    // A null label (text that was not UTF-8) adds nothing.
    void tooltip(float3 anchor, QString const& label) override;
    void contourVertices(std::span<zp::MeshContourTriangle const> triangles) override;
    // Taken as it is: its vertices are already shared within each face.
    void faceMesh(zp::FaceMesh const& mesh) override;
    void endUpdatingBuffers() override;

    // Empties the engine's part, model and preview, handing its storage back: for a
    // closed project, whose drawing nothing shows any more.
    void releaseEngineGeometry();

    // --- temporary update: the same appends, landing behind the permanent part --------
    void beginUpdatingTemporaryBuffers() override;
    void temporaryTriangleVertices(std::span<zp::MeshElementTriangle const> t) override { triangleVertices(t); }
    void temporaryTransparentTriangleVertices(std::span<zp::TransparentMeshElementTriangle const> t) override {
        transparentTriangleVertices(t);
    }
    void overlappedTemporaryTriangleVertices(std::span<zp::OverlappedMeshTriangle const> t) override {
        overlappedTriangleVertices(t);
    }
    void temporaryPolyline(float lineWidth, float4 color, uint8_t style, zp::ZephanId id,
                           std::span<float3 const> points) override {
        polyline(lineWidth, color, style, id, points);
    }
    void temporaryText(std::span<zp::MeshTextVertex const> v) override { text(v); }
    void temporarySymbol(zp::MeshSymbolVertex const& s) override { symbol(s); }
    void temporaryTooltip(float3 anchor, QString const& label) override { tooltip(anchor, label); }
    void temporaryContourVertices(std::span<zp::MeshContourTriangle const> t) override { contourVertices(t); }
    void temporaryFaceMesh(zp::FaceMesh const& mesh) override { faceMesh(mesh); }
    void endUpdatingTemporaryBuffers() override;

    // --- workplane and gizmo ------------------------------------------------------------
    void setWorkplane(zp::Workplane const& workplane, float4 color) override;
    void loadGizmo(ColorScheme scheme);
    // The name of the first stored gizmo part whose front-facing triangle the ray crosses.
    std::optional<std::string> hitTestGizmo(float3 origin, float3 direction) const;

    // --- marks ---------------------------------------------------------------------------
    // Each replaces the marks of its own kind; an empty list clears them.
    void highlight(std::vector<MeshZephanId> const& ids);
    void select(std::vector<MeshZephanId> const& ids);

    // A white rounded label box at twice the point size; none when it cannot be drawn.
    static std::optional<QImage> makeTooltipTexture(QString const& label);
    // The strip of square symbol sprites, entry 0 of textures.
    static QImage makeSymbolsTexture();

    // True between a begin and its end; no frame may be drawn then.
    bool isUpdating() const { return updating != Update::None; }

    // --- what the renderer reads ------------------------------------------------------------
    IndexedVertexBuffer<FaceVertex> triangleMeshBuffer;
    VertexBuffer<MeshVertex> gizmoMeshBuffer;
    VertexBuffer<MeshVertex> transparentTriangleMeshBuffer;
    VertexBuffer<MeshVertex> overlappedTriangleMeshBuffer;
    VertexBuffer<PolylineTriStripVertex> polylinesVertexBuffer;
    VertexBuffer<WorkplaneVertex> workplanesVertexBuffer;
    VertexBuffer<PolylineTriStripVertex> workplanePolylinesVertexBuffer;
    VertexBuffer<TextVertex> textVertexBuffer;
    VertexBuffer<SymbolVertex> symbolsVertexBuffer;
    VertexBuffer<MeshVertexNoNormal> contourMeshBuffer;

    float symbolTextureWidth = 1;
    QImage symbolsTexture;
    std::optional<ToolTipTexture> currentTooltip;
    std::vector<MeshZephanId> lastSelectedZephanIds;
    std::vector<MeshZephanId> lastHighlightedIdsInput;
    // Sprite textures: entry 0 the symbols strip, then one per tooltip range.
    std::vector<QImage> textures;
    // symbolsVertexBuffer's ranges grouped by texture, rebuilt at each update's end.
    std::vector<SpriteBatch> spriteBatches;

private:
    enum class Update { None, Permanent, Temporary };

    template <class F> void forEachEngineBuffer(F&& f);
    void applyMarks(uint8_t bit, std::vector<MeshZephanId> const& previous, std::vector<MeshZephanId> const& next);
    void reapplyMarks();
    void rebuildSpriteBatches();
    void notifyChanged();

    Update updating = Update::None;
    std::size_t permanentTextureCount = 1;
    MarkIndex markIndex;
    ThemeColorLookup themeColor = builtInThemeColor;
    std::function<double()> gridStep;
    std::string resourceDirectory;
    GizmoMeshReader gizmoReader;
    std::function<void()> changeObserver;
};

}  // namespace view3d
