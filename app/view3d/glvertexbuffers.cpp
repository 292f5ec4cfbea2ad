// Vertex layouts of the records for GL, and the uploads of dirty spans.
#include "app/view3d/glvertexbuffers.h"

#include "engine/base/freedheap.h"

#include <algorithm>
#include <cstddef>

namespace view3d {

namespace {

// With a buffer bound to GL_ARRAY_BUFFER, GL reads the pointer argument of the attribute calls as
// a byte offset into that buffer, so the number only travels as a pointer and is never
// dereferenced.
void* offset(std::size_t bytes) { return reinterpret_cast<void*>(bytes); }

// A segment occupies four consecutive records, 4 × 64 = 256 bytes, so one step of this stride
// moves an instance to the next segment.
constexpr GLsizei kSegmentStride = 4 * sizeof(PolylineTriStripVertex);

}  // namespace

// Needs the GL context current, since the names are deleted through it. An object whose create()
// never ran makes no GL calls here.
GlVertexBuffers::~GlVertexBuffers() {
    if (!created) return;
    for (GlVertexBuffer* b : {&triangles, &transparentTriangles, &overlappedTriangles, &gizmo, &polylines,
                              &workplanePolylines, &workplanes, &text, &symbols, &contours}) {
        gl.glDeleteVertexArrays(1, &b->vertexArray);
        gl.glDeleteBuffers(1, &b->vertices);
        gl.glDeleteBuffers(1, &b->states);
    }
    gl.glDeleteBuffers(1, &triangles.corners);
    for (auto& [key, texture] : textures) gl.glDeleteTextures(1, &texture.id);
}

// Generates the names first, then records each layout in its vertex array. No storage is allocated
// yet: an attribute pointer remembers the buffer's name, so the layouts stay valid when refresh()
// later gives that buffer storage of another size. Call it once, with the context current; a
// second call would overwrite the names without deleting them.
void GlVertexBuffers::create() {
    for (GlVertexBuffer* b : {&triangles, &transparentTriangles, &overlappedTriangles, &gizmo, &polylines,
                              &workplanePolylines, &workplanes, &text, &symbols, &contours}) {
        gl.glGenVertexArrays(1, &b->vertexArray);
        gl.glGenBuffers(1, &b->vertices);
        gl.glGenBuffers(1, &b->states);
    }
    // Only the indexed triangles get an element buffer; in the other buffers corners stays 0.
    gl.glGenBuffers(1, &triangles.corners);
    describeFaceVertex(triangles);
    for (GlVertexBuffer* b : {&transparentTriangles, &overlappedTriangles, &gizmo}) describeMeshVertex(*b);
    describeContourVertex(contours);
    describeWorkplaneVertex(workplanes);
    describeTextVertex(text);
    describeSymbolVertex(symbols);
    pointPolylinesAt(polylines, 0);
    pointPolylinesAt(workplanePolylines, 0);
    // Unbound so that a later element buffer binding cannot change the vertex array described
    // last.
    gl.glBindVertexArray(0);
    created = true;
}

// Each attribute call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertices
// must be bound before locations 0 to 2 and the states before location 3.
void GlVertexBuffers::describeMeshVertex(GlVertexBuffer& b) {
    gl.glBindVertexArray(b.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    constexpr GLsizei stride = sizeof(MeshVertex);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertex, normal)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertex, color)));
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.states);
    gl.glEnableVertexAttribArray(3);
    gl.glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, 1, offset(0));
}

// Uses the same four locations as describeMeshVertex(), but from a packed record of 20 bytes
// instead of 64.
void GlVertexBuffers::describeFaceVertex(GlVertexBuffer& b) {
    gl.glBindVertexArray(b.vertexArray);
    // The element buffer binding is stored in the vertex array itself, so this must follow
    // glBindVertexArray. The indexed refresh() relies on it to reach the corners.
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.corners);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    constexpr GLsizei stride = sizeof(FaceVertex);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(FaceVertex, position)));
    gl.glEnableVertexAttribArray(1);
    // The packed format holds all lanes in one 32-bit word and demands a size of 4, though the
    // normal uses three. GL_TRUE scales the signed lanes back to -1..1.
    gl.glVertexAttribPointer(1, 4, GL_INT_2_10_10_10_REV, GL_TRUE, stride, offset(offsetof(FaceVertex, normal)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(FaceVertex, color)));
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.states);
    gl.glEnableVertexAttribArray(3);
    gl.glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, 1, offset(0));
}

// Location 1 stays disabled because the record has no normal; colour and state keep the locations
// they have in the mesh layout.
void GlVertexBuffers::describeContourVertex(GlVertexBuffer& b) {
    gl.glBindVertexArray(b.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    constexpr GLsizei stride = sizeof(MeshVertexNoNormal);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertexNoNormal, position)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(MeshVertexNoNormal, color)));
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.states);
    gl.glEnableVertexAttribArray(3);
    gl.glVertexAttribIPointer(3, 1, GL_UNSIGNED_BYTE, 1, offset(0));
}

// Location 3 carries the texture coordinate here, not the state byte: no mark bytes are attached
// to this layout, and the colour has three floats without alpha.
void GlVertexBuffers::describeWorkplaneVertex(GlVertexBuffer& b) {
    gl.glBindVertexArray(b.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    constexpr GLsizei stride = sizeof(WorkplaneVertex);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(WorkplaneVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(WorkplaneVertex, normal)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(WorkplaneVertex, color)));
    gl.glEnableVertexAttribArray(3);
    gl.glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(WorkplaneVertex, textureCoordinate)));
}

void GlVertexBuffers::describeTextVertex(GlVertexBuffer& b) {
    gl.glBindVertexArray(b.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    constexpr GLsizei stride = sizeof(TextVertex);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TextVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TextVertex, textureCoordinate)));
    gl.glEnableVertexAttribArray(2);
    gl.glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TextVertex, pixelSize)));
    // A matrix attribute takes one location per column, here 3 to 6. Column 2, for example, is
    // location 5 at byte 32 + 2 × 16 = 64; the colour follows at location 7.
    for (GLuint column = 0; column < 4; ++column) {
        gl.glEnableVertexAttribArray(3 + column);
        gl.glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                                 offset(offsetof(TextVertex, transformation) + column * sizeof(float4)));
    }
    gl.glEnableVertexAttribArray(7);
    gl.glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(TextVertex, color)));
}

void GlVertexBuffers::describeSymbolVertex(GlVertexBuffer& b) {
    gl.glBindVertexArray(b.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    constexpr GLsizei stride = sizeof(SymbolVertex);
    gl.glEnableVertexAttribArray(0);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, offset(offsetof(SymbolVertex, position)));
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(SymbolVertex, textureCoordinate)));
    gl.glEnableVertexAttribArray(2);
    // One attribute covers both sizeX and sizeY, which must therefore stay adjacent in the record.
    // They arrive in the shader as unsigned integers.
    gl.glVertexAttribIPointer(2, 2, GL_UNSIGNED_INT, stride, offset(offsetof(SymbolVertex, sizeX)));
}

// Shifts every attribute by the same number of segments, so that instance 0 of the next draw reads
// `firstSegment`. For segment 3 the records start at byte 3 × 256 = 768 and the states at byte 12.
// The vertex array and the states buffer stay bound on return.
void GlVertexBuffers::pointPolylinesAt(GlVertexBuffer const& b, std::size_t firstSegment) {
    // One instance per segment: its first record gives the start, colour and
    // parameters, its second the end.
    std::size_t const base = firstSegment * kSegmentStride;
    gl.glBindVertexArray(b.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    auto attribute = [&](GLuint location, GLint size, std::size_t at) {
        gl.glEnableVertexAttribArray(location);
        gl.glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, kSegmentStride, offset(base + at));
        // Divisor 1 advances the attribute once per instance instead of once per vertex, so all
        // vertices of an instance see the same segment.
        gl.glVertexAttribDivisor(location, 1);
    };
    constexpr std::size_t second = sizeof(PolylineTriStripVertex);
    attribute(0, 3, offsetof(PolylineTriStripVertex, position));
    attribute(1, 3, second + offsetof(PolylineTriStripVertex, position));
    attribute(2, 4, offsetof(PolylineTriStripVertex, color));
    // Three floats from lineWidth onwards also take in uPosition and length, which lie next to it
    // at bytes 36 and 40.
    attribute(3, 3, offsetof(PolylineTriStripVertex, lineWidth));
    attribute(4, 1, second + offsetof(PolylineTriStripVertex, uPosition));
    gl.glEnableVertexAttribArray(5);
    gl.glVertexAttribIPointer(5, 1, GL_UNSIGNED_BYTE, kSegmentStride,
                              offset(base + offsetof(PolylineTriStripVertex, style)));
    gl.glVertexAttribDivisor(5, 1);
    gl.glBindBuffer(GL_ARRAY_BUFFER, b.states);
    gl.glEnableVertexAttribArray(6);
    // The states hold one byte per record, so a stride of 4 picks the byte of each segment's first
    // record.
    gl.glVertexAttribIPointer(6, 1, GL_UNSIGNED_BYTE, 4, offset(firstSegment * 4));
    gl.glVertexAttribDivisor(6, 1);
}

// Sends either the whole arrays or just their dirty spans, then clears the spans. The mesh and the
// states share one capacity, so they are always reallocated together.
template <class Vertex> std::size_t GlVertexBuffers::refresh(GlVertexBuffer& target, VertexBuffer<Vertex>& source) {
    std::size_t const count = source.mesh.size();
    // The GL copy is made again at the store's size once the store has shrunk well below
    // it (bodies deleted, a large preview gone), by the rule the store keeps its own
    // arrays by: room for the permanent part and a tail like the last one.
    std::size_t const wanted = std::max(count, std::size_t(source.vertexCountBeforeTemporary) + source.tailVertices);
    // The quarter and the fixed slack keep small changes in size from causing a reallocation: with
    // 1000 wanted, the capacity must exceed 1250 plus kKeptSlack.
    bool const outgrown = target.capacity > wanted + wanted / 4 + VertexBuffer<Vertex>::kKeptSlack;
    bool const whole = target.generation == GlVertexBuffer::kNeverUploaded || count > target.capacity || outgrown;
    // Cannot underflow: outgrown means the capacity exceeds `wanted`, which is at least `count`.
    // The extra byte per vertex is its state.
    std::size_t const handedBack = outgrown ? (target.capacity - count) * (sizeof(Vertex) + 1) : 0;
    if (whole) {
        // A buffer that is empty and never had storage needs no call. One that had storage and is
        // now empty gets size 0, which releases it.
        if (count > 0 || target.capacity > 0) {
            gl.glBindBuffer(GL_ARRAY_BUFFER, target.vertices);
            gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count * sizeof(Vertex)), count ? source.mesh.data() : nullptr,
                            GL_DYNAMIC_DRAW);
            gl.glBindBuffer(GL_ARRAY_BUFFER, target.states);
            gl.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count), count ? source.states.data() : nullptr,
                            GL_DYNAMIC_DRAW);
            target.capacity = count;
        }
    } else {
        auto uploadSpan = [&](GLuint buffer, DirtySpan span, std::size_t recordSize, void const* data) {
            // The span is a copy, cut to the present count so that neither the read from the
            // source nor the write to GL runs past the records that exist.
            span.end = std::min(span.end, count);
            if (span.empty()) return;
            gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
            gl.glBufferSubData(GL_ARRAY_BUFFER, GLintptr(span.begin * recordSize),
                               GLsizeiptr((span.end - span.begin) * recordSize),
                               static_cast<char const*>(data) + span.begin * recordSize);
        };
        uploadSpan(target.vertices, source.meshDirty, sizeof(Vertex), source.mesh.data());
        uploadSpan(target.states, source.statesDirty, 1, source.states.data());
    }
    target.count = count;
    target.generation = source.generation;
    // Cleared on both paths, since a whole upload covers the dirty records too. Anything marked
    // after this goes up with the next refresh.
    source.meshDirty.clear();
    source.statesDirty.clear();
    return handedBack;
}

// Treats the corner indices by the same rules as the vertices, with their own capacity and span,
// then passes the vertex part to the template through the cast to the base.
std::size_t GlVertexBuffers::refresh(GlVertexBuffer& target, IndexedVertexBuffer<FaceVertex>& source) {
    std::size_t const count = source.corners.size();
    std::size_t const wanted = std::max(count, source.cornerCountBeforeTemporary + source.tailCorners);
    bool const outgrown = target.cornerCapacity > wanted + wanted / 4 + VertexBuffer<FaceVertex>::kKeptSlack;
    bool const whole = target.generation == GlVertexBuffer::kNeverUploaded || count > target.cornerCapacity || outgrown;
    std::size_t handedBack = outgrown ? (target.cornerCapacity - count) * sizeof(uint32_t) : 0;
    // The element buffer is the vertex array's: bound through it, never unbound.
    gl.glBindVertexArray(target.vertexArray);
    if (whole) {
        if (count > 0 || target.cornerCapacity > 0) {
            gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(count * sizeof(uint32_t)),
                            count ? source.corners.data() : nullptr, GL_DYNAMIC_DRAW);
            target.cornerCapacity = count;
        }
    } else if (DirtySpan span = source.cornersDirty; (span.end = std::min(span.end, count)), !span.empty()) {
        gl.glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(span.begin * sizeof(uint32_t)),
                           GLsizeiptr((span.end - span.begin) * sizeof(uint32_t)), source.corners.data() + span.begin);
    }
    gl.glBindVertexArray(0);
    target.cornerCount = count;
    source.cornersDirty.clear();
    return handedBack + refresh(target, static_cast<VertexBuffer<FaceVertex>&>(source));
}

// Refreshes the ten buffers, then sweeps the textures. The refreshes may run in any order within
// the sum, as each touches only its own target and source.
void GlVertexBuffers::upload(VertexBufferStore& store) {
    std::size_t const handedBack =
        refresh(triangles, store.triangleMeshBuffer) + refresh(transparentTriangles, store.transparentTriangleMeshBuffer) +
        refresh(overlappedTriangles, store.overlappedTriangleMeshBuffer) + refresh(gizmo, store.gizmoMeshBuffer) +
        refresh(polylines, store.polylinesVertexBuffer) + refresh(workplanePolylines, store.workplanePolylinesVertexBuffer) +
        refresh(workplanes, store.workplanesVertexBuffer) + refresh(text, store.textVertexBuffer) +
        refresh(symbols, store.symbolsVertexBuffer) + refresh(contours, store.contourMeshBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Copies this large shrink after bodies were deleted or a large preview went, whose
    // store arrays went just before: a moment to hand their pages back.
    constexpr std::size_t kLargeHandBack = std::size_t(8) << 20;
    // Shrinking from 500000 to 10000 FaceVertex records, for example, gives 490000 × 21 = 10290000
    // bytes, above the limit of 8388608.
    if (handedBack >= kLargeHandBack) zp::returnFreedHeapPages();

    // Textures unused since the last upload go (the glyph atlas is asked for every frame).
    for (auto it = textures.begin(); it != textures.end();) {
        // A mark lasts for one sweep: a used texture loses it here and is deleted at the next
        // upload, unless texture() or the loop below sets it again.
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            gl.glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        }
    }
    // Renews the marks of textures that already exist; an image without one is left for texture()
    // to upload when it is asked for.
    for (QImage const& image : store.textures)
        if (auto it = textures.find(image.cacheKey()); it != textures.end()) it->second.used = true;
}

// Keyed by the image's cache key, so copies sharing the same pixels share one texture, while a
// modified image gets a new one. A newly made texture is left bound but a found one is not, so the
// caller must bind the returned name itself.
GLuint GlVertexBuffers::texture(QImage const& image) {
    auto [it, added] = textures.try_emplace(image.cacheKey());
    it->second.used = true;
    if (!added) return it->second.id;
    QImage const rgba = image.convertToFormat(QImage::Format_RGBA8888);
    gl.glGenTextures(1, &it->second.id);
    gl.glBindTexture(GL_TEXTURE_2D, it->second.id);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length counts pixels, hence the division by 4 bytes; it lets GL step over any padding at
    // the row ends.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rgba.bytesPerLine() / 4));
    // Row 0 of the image is texture row 0, so v grows downwards from the top edge.
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba.width(), rgba.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.constBits());
    // Pixel store settings belong to the context, so a leftover row length would skew later
    // uploads.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Only level 0 exists, and the default minifying filter expects mipmaps, without which the
    // texture would be incomplete.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return it->second.id;
}

}  // namespace view3d
