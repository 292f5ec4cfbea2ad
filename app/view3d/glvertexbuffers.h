// The GL copies of the store's buffers: one vertex array per buffer with its
// vertex records and its mark bytes, refreshed from the store's dirty spans at
// the start of each frame; and the sprite and glyph textures.
#pragma once

#include "app/view3d/vertexbufferstore.h"

#include <QOpenGLFunctions_3_3_Core>

#include <cstdint>
#include <limits>
#include <unordered_map>

namespace view3d {

struct GlVertexBuffer {
    static constexpr uint64_t kNeverUploaded = std::numeric_limits<uint64_t>::max();
    GLuint vertexArray = 0;
    GLuint vertices = 0;
    GLuint states = 0;
    GLuint corners = 0;            // element indices, in the indexed buffer only
    std::size_t cornerCapacity = 0;
    std::size_t cornerCount = 0;
    std::size_t capacity = 0;  // vertices the GL buffers hold room for
    std::size_t count = 0;     // vertices uploaded
    uint64_t generation = kNeverUploaded;
};

class GlVertexBuffers {
public:
    explicit GlVertexBuffers(QOpenGLFunctions_3_3_Core& gl) : gl(gl) {}
    ~GlVertexBuffers();
    GlVertexBuffers(GlVertexBuffers const&) = delete;
    GlVertexBuffers& operator=(GlVertexBuffers const&) = delete;

    void create();
    // Brings every GL copy up to the store.
    void upload(VertexBufferStore& store);
    // The texture of an image, uploaded on first use; unused ones are released by upload.
    GLuint texture(QImage const& image);
    // Points the polyline attributes of a buffer at segment `firstSegment`, since
    // GL 3.3 has no base instance for instanced draws.
    void pointPolylinesAt(GlVertexBuffer const& buffer, std::size_t firstSegment);

    GlVertexBuffer triangles, transparentTriangles, overlappedTriangles, gizmo;
    GlVertexBuffer polylines, workplanePolylines, workplanes, text, symbols, contours;

private:
    // The bytes of GL copy handed back, when the copy was made again smaller.
    template <class Vertex> std::size_t refresh(GlVertexBuffer& target, VertexBuffer<Vertex>& source);
    std::size_t refresh(GlVertexBuffer& target, IndexedVertexBuffer<FaceVertex>& source);
    void describeFaceVertex(GlVertexBuffer& buffer);
    void describeMeshVertex(GlVertexBuffer& buffer);
    void describeContourVertex(GlVertexBuffer& buffer);
    void describeWorkplaneVertex(GlVertexBuffer& buffer);
    void describeTextVertex(GlVertexBuffer& buffer);
    void describeSymbolVertex(GlVertexBuffer& buffer);

    QOpenGLFunctions_3_3_Core& gl;
    struct Texture {
        GLuint id = 0;
        bool used = false;
    };
    std::unordered_map<qint64, Texture> textures;
    bool created = false;
};

}  // namespace view3d
