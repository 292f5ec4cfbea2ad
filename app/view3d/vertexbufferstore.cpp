// The store's update batches and the hover and selection passes.
#include "app/view3d/vertexbufferstore.h"

#include "engine/engine.h"

#include <cassert>
#include <unordered_map>

namespace view3d {

namespace {

// The engine's one OBJ reader. It answers an unreadable file with no groups, as an
// empty one: either way there is no gizmo to show.
std::optional<std::vector<GizmoMeshGroup>> readGizmoThroughEngine(std::string const& path) {
    std::vector<zp::MeshElementVertexGroup> const read = zp::Engine::shared().loadGizmoObjModel(path);
    std::vector<GizmoMeshGroup> groups;
    groups.reserve(read.size());
    for (auto const& group : read) {
        GizmoMeshGroup converted{group.name, {}};
        converted.vertices.reserve(group.vertices.size());
        for (auto const& v : group.vertices) converted.vertices.push_back({v.position, v.normal, v.zephanId});
        groups.push_back(std::move(converted));
    }
    return groups;
}

// The GPU copy must follow from vertex `from` (and, in the indexed buffer, corner `corner`) on.
template <class Vertex> void rebuild(VertexBuffer<Vertex>& buffer, std::size_t from, std::size_t) {
    buffer.rebuildFrom(from);
}
template <class Vertex> void rebuild(IndexedVertexBuffer<Vertex>& buffer, std::size_t from, std::size_t corner) {
    buffer.rebuildFrom(from, corner);
}
// A plain buffer has no corner list, so this overload answers 0 and the plain rebuild ignores it.
// The pair lets one generic lambda serve both buffer kinds at the end of a preview batch.
template <class Vertex> std::size_t permanentCorners(VertexBuffer<Vertex> const&) { return 0; }
template <class Vertex> std::size_t permanentCorners(IndexedVertexBuffer<Vertex> const& buffer) {
    return buffer.cornerCountBeforeTemporary;
}

}  // namespace

VertexBufferStore::VertexBufferStore()
    : gridStep([] { return zp::Engine::shared().grid.step; }), gizmoReader(readGizmoThroughEngine) {
    symbolsTexture = makeSymbolsTexture();
    // Height over width: a strip of eight square sprites gives 1 / 8 = 0.125, the share of the
    // strip's width that one sprite takes.
    symbolTextureWidth = 1.0f / (float(symbolsTexture.width()) / float(symbolsTexture.height()));
    textures = {symbolsTexture};
}

// Visits the seven buffers that engine batches fill. The gizmo and the two workplane buffers are
// left out, so clearing or cutting a batch does not touch them. The callback must be generic,
// since the buffers differ in type.
template <class F> void VertexBufferStore::forEachEngineBuffer(F&& f) {
    f(triangleMeshBuffer);
    f(transparentTriangleMeshBuffer);
    f(overlappedTriangleMeshBuffer);
    f(polylinesVertexBuffer);
    f(symbolsVertexBuffer);
    f(textVertexBuffer);
    f(contourMeshBuffer);
}

// Clears the preview tail along with the permanent part, so a permanent batch starts from nothing.
// Batches may not nest: the assert wants the previous one ended.
void VertexBufferStore::beginUpdatingBuffers() {
    assert(updating == Update::None);
    updating = Update::Permanent;
    forEachEngineBuffer([](auto& buffer) { buffer.clear(); });
    textures = {symbolsTexture};
}

void VertexBufferStore::endUpdatingBuffers() {
    assert(updating == Update::Permanent);
    // One range covers the whole batch: 300 corners give the range (0, 300). An empty buffer gets
    // no range.
    if (!triangleMeshBuffer.corners.empty()) triangleMeshBuffer.appendRange(0, int64_t(triangleMeshBuffer.corners.size()));
    for (auto* buffer : {&transparentTriangleMeshBuffer, &overlappedTriangleMeshBuffer})
        if (!buffer->mesh.empty()) buffer->appendRange(0, int64_t(buffer->mesh.size()));
    // The sizes recorded here are what later preview batches cut back to, so this must run after
    // the last append and range.
    forEachEngineBuffer([](auto& buffer) {
        buffer.recordPermanentPart();
        rebuild(buffer, 0, 0);
        buffer.fitStorage();
    });
    permanentTextureCount = textures.size();

    // The temporary entries go too, because the begin has already dropped the preview's vertices
    // and their runs would point at positions that now hold something else.
    markIndex.clear(MarkIndex::Part::Permanent);
    markIndex.clear(MarkIndex::Part::Temporary);
    auto const part = MarkIndex::Part::Permanent;
    markIndex.add(part, MarkedBuffer::Triangles, triangleMeshBuffer.runs, 0, triangleMeshBuffer.runs.size());
    markIndex.add(part, MarkedBuffer::Polylines, polylinesVertexBuffer.mesh, 0, polylinesVertexBuffer.mesh.size());
    markIndex.add(part, MarkedBuffer::Contours, contourMeshBuffer.mesh, 0, contourMeshBuffer.mesh.size());

    rebuildSpriteBatches();
    // Cleared before the observer is called, so an observer that asks isUpdating() finds the batch
    // finished.
    updating = Update::None;
    reapplyMarks();
    notifyChanged();
}

// Runs a permanent batch without appends: the begin empties the buffers, the end records empty
// permanent parts, clears the mark index and notifies the observer. Like every batch it must not
// start inside another one. The stored selection and hover ids stay.
void VertexBufferStore::releaseEngineGeometry() {
    forEachEngineBuffer([](auto& buffer) { buffer.forgetTail(); });
    beginUpdatingBuffers();
    endUpdatingBuffers();
}

void VertexBufferStore::beginUpdatingTemporaryBuffers() {
    assert(updating == Update::None);
    updating = Update::Temporary;
    forEachEngineBuffer([](auto& buffer) { buffer.cutToPermanentPart(); });
    // Drops the last preview's tooltip images: with three permanent textures and two preview ones,
    // five become three. The minimum keeps resize from ever growing the list with null images.
    textures.resize(std::min(textures.size(), permanentTextureCount));
}

void VertexBufferStore::endUpdatingTemporaryBuffers() {
    assert(updating == Update::Temporary);
    {
        auto& buffer = triangleMeshBuffer;
        // The preview gets a range of its own behind the permanent one: with 1000 permanent
        // corners and 1240 in all, the range is (1000, 240). The two plain mesh buffers below do
        // the same by vertex count.
        auto const permanent = buffer.cornerCountBeforeTemporary;
        if (buffer.corners.size() > permanent)
            buffer.appendRange(int64_t(permanent), int64_t(buffer.corners.size() - permanent));
    }
    for (auto* buffer : {&transparentTriangleMeshBuffer, &overlappedTriangleMeshBuffer}) {
        auto const permanent = buffer->vertexCountBeforeTemporary;
        if (int64_t(buffer->mesh.size()) > permanent)
            buffer->appendRange(permanent, int64_t(buffer->mesh.size()) - permanent);
    }
    forEachEngineBuffer([](auto& buffer) {
        // Only the tail has changed, so the GPU copy is rebuilt from the end of the permanent part
        // on.
        rebuild(buffer, std::size_t(buffer.vertexCountBeforeTemporary), permanentCorners(buffer));
        buffer.recordTail();
        buffer.fitStorage();
    });

    // Permanent entries stay, as their vertices have not moved. Only the runs behind the permanent
    // part are indexed anew.
    markIndex.clear(MarkIndex::Part::Temporary);
    auto const part = MarkIndex::Part::Temporary;
    auto addTail = [&](MarkedBuffer kind, auto const& buffer) {
        markIndex.add(part, kind, buffer.mesh, std::size_t(buffer.vertexCountBeforeTemporary), buffer.mesh.size());
    };
    markIndex.add(part, MarkedBuffer::Triangles, triangleMeshBuffer.runs, triangleMeshBuffer.runCountBeforeTemporary,
                  triangleMeshBuffer.runs.size());
    addTail(MarkedBuffer::Polylines, polylinesVertexBuffer);
    addTail(MarkedBuffer::Contours, contourMeshBuffer);

    rebuildSpriteBatches();
    updating = Update::None;
    reapplyMarks();
    notifyChanged();
}

void VertexBufferStore::rebuildSpriteBatches() {
    // Entries that hold the same image (a reused tooltip) share one batch.
    spriteBatches.clear();
    std::unordered_map<qint64, std::size_t> batchOfImage;
    for (auto const& range : symbolsVertexBuffer.indexes) {
        auto const texture = std::size_t(range.textureIndex);
        // A range without a stored texture is left out. A negative index turns into a huge
        // unsigned number and is caught here as well.
        if (texture >= textures.size()) continue;
        // The value offered is the position the next batch will get, so it is right exactly when
        // the image is new. Ranges with images A, B, A give two batches, the first holding two
        // ranges.
        auto [it, added] = batchOfImage.try_emplace(textures[texture].cacheKey(), spriteBatches.size());
        if (added) spriteBatches.push_back({range.textureIndex, {}, {}});
        SpriteBatch& batch = spriteBatches[it->second];
        batch.firsts.push_back(int32_t(range.vertexStart));
        batch.counts.push_back(int32_t(range.vertexCount));
    }
}

// --- marks ---------------------------------------------------------------------------

void VertexBufferStore::applyMarks(uint8_t bit, std::vector<MeshZephanId> const& previous,
                                   std::vector<MeshZephanId> const& next) {
    // Builds the visitor that sets or clears the bit over one run of the mark index. The other
    // bits of a state stay, so a vertex that loses its hover mark keeps its selection mark.
    auto touch = [&](bool set) {
        return [&, set](MarkRun const& run) {
            auto apply = [&](auto& buffer) {
                // Clipped to the states present, so a run that reaches past the buffer writes
                // nothing outside it.
                auto const end = std::min<std::size_t>(run.end, buffer.states.size());
                if (run.begin >= end) return;
                for (std::size_t i = run.begin; i < end; ++i)
                    buffer.states[i] = set ? uint8_t(buffer.states[i] | bit) : uint8_t(buffer.states[i] & ~bit);
                // Only the touched stretch is marked dirty, which keeps a hover change from
                // uploading the whole buffer.
                buffer.statesDirty.add(run.begin, end);
            };
            switch (run.buffer) {
            case MarkedBuffer::Triangles: apply(triangleMeshBuffer); break;
            case MarkedBuffer::Polylines: apply(polylinesVertexBuffer); break;
            case MarkedBuffer::WorkplanePolylines: apply(workplanePolylinesVertexBuffer); break;
            case MarkedBuffer::Contours: apply(contourMeshBuffer); break;
            }
        };
    };
    // Clearing comes before setting: an id in both lists must end up marked.
    for (auto const& id : previous) markIndex.forEachRun(id, touch(false));
    for (auto const& id : next) markIndex.forEachRun(id, touch(true));
}

void VertexBufferStore::highlight(std::vector<MeshZephanId> const& ids) {
    // A copy, because the member is overwritten before applyMarks needs the old ids to clear them.
    auto const previous = lastHighlightedIdsInput;
    lastHighlightedIdsInput = ids;
    applyMarks(HoverMark, previous, ids);
    notifyChanged();
}

void VertexBufferStore::select(std::vector<MeshZephanId> const& ids) {
    auto const previous = lastSelectedZephanIds;
    lastSelectedZephanIds = ids;
    applyMarks(SelectMark, previous, ids);
    notifyChanged();
}

// Nothing is cleared here, hence the empty previous lists. Setting a bit that is already there
// changes nothing, so this can run after both kinds of batch. The mark index must be filled first.
void VertexBufferStore::reapplyMarks() {
    // Rebuilt vertices come without marks: selection first, then hover.
    applyMarks(SelectMark, {}, lastSelectedZephanIds);
    applyMarks(HoverMark, {}, lastHighlightedIdsInput);
}

void VertexBufferStore::notifyChanged() {
    if (changeObserver) changeObserver();
}

}  // namespace view3d
