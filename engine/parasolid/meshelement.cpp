/*
 * Builds mesh elements from triangle lists or STL files and turns their triangles into drawable
 * facets. File reading goes through the engine's replaceable kernel object, and each solid it
 * returns becomes one element. Changing the triangles or the colour does not touch the drawable;
 * generateVertexBuffers has to run again before the change shows.
 */
#include "engine/parasolid/meshelement.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"

#include <filesystem>
#include <mutex>
#include <utility>

namespace zp {

MeshElement::MeshElement() { zephanId.type = uint8_t(ZephanId::Type::Mesh); }

std::shared_ptr<MeshElement> MeshElement::makeMeshElementFromTriangle(std::vector<BaseTriangle<float3>> const& list) {
    auto mesh = std::make_shared<MeshElement>();
    *mesh->triangles = list;
    // The configured colour replaces the member's default grey; its fourth component is dropped.
    const float4 c = Engine::shared().configuration.meshColor;
    mesh->meshColor = {c.x, c.y, c.z};
    mesh->visibility = Visible;
    return mesh;
}

// The outcomes are tested in order: corrupt, refused, no solids, then success. On success refusal
// is left untouched, so the caller should judge by the returned list.
std::vector<std::shared_ptr<MeshElement>> MeshElement::makeMeshElementsFromStlFile(std::string const& path,
                                                                                 UnitLength unit,
                                                                                 ImportRefusal* refusal) {
    std::vector<std::shared_ptr<MeshElement>> meshes;
    const MeshFileSolids read =
        Engine::shared().kernel->readMeshFileSolids(path, unit, Engine::shared().temporaryFolder);
    if (read.corrupt) {
        Engine::shared().setUiMessage(Localization::localized("STL file is corrupt"));
        if (refusal) *refusal = {ImportRefusal::Reason::EmptyOrCutShort};
        return meshes;
    }
    if (read.refusal) {
        if (refusal)
            *refusal = *read.refusal;
        else
            Engine::shared().setUiMessage(
                importRefusalMessage(*read.refusal, std::filesystem::path(path).filename().string()));
        return meshes;
    }
    for (auto const& solid : read.solids) meshes.push_back(makeMeshElementFromTriangle(solid));
    if (meshes.empty()) {
        // Facets were read, but none made a mesh (every one degenerate or not a number).
        const ImportRefusal nothing{ImportRefusal::Reason::NothingInside};
        if (refusal)
            *refusal = nothing;
        else
            Engine::shared().setUiMessage(
                importRefusalMessage(nothing, std::filesystem::path(path).filename().string()));
    } else if (read.droppedFacets > 0) {
        // The mesh may be open where they were: the user is told rather than left to find out.
        std::string note =
            read.droppedFacets == 1
                ? Localization::localized("1 facet was left out of the mesh: a corner of it is not a finite number.")
                : Localization::localized("%d facets were left out of the mesh: corners of them are not finite numbers.");
        // The number is put in after translation, since its place in the sentence can differ by
        // language. The text for one facet has no %d and passes through unchanged.
        if (auto at = note.find("%d"); at != std::string::npos) note.replace(at, 2, std::to_string(read.droppedFacets));
        Engine::shared().setUiMessage(note);
    }
    return meshes;
}

void MeshElement::flipOrientation() {
    // A fresh list, as transform makes: drawables and undo steps may share the old one.
    auto flipped = std::make_shared<std::vector<BaseTriangle<float3>>>(*triangles);
    // Swapping two corners turns (a, b, c) into (a, c, b), which reverses the sign of the cross
    // product and so the normal computed when facets are generated.
    for (auto& t : *flipped) std::swap(t.corners[1], t.corners[2]);
    triangles = flipped;
}

std::string MeshElement::baseElementName() const { return Localization::localized("Mesh"); }

void MeshElement::generateVertexBuffers(bool) {
    // Held for the whole refill, so other holders of this lock do not meet a cleared or
    // half-filled list.
    std::lock_guard lock(drawable->mutex);
    auto& g = *drawable->geometry;
    g.clear();
    g.meshElementTriangles->reserve(triangles->size());
    uint32_t facet = 0;
    for (auto const& t : *triangles) {
        auto const& [p0, p1, p2] = t.corners;
        // The winding decides the side: corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). All three
        // vertices share this normal, which makes the facet look flat.
        const float3 n = simd::normalize(simd::cross(p1 - p0, p2 - p0));
        // Colour and elementId are copied into each facet as they are now. Numbering restarts at
        // each rebuild, so facet k is triangle k - 1 of the list.
        MeshElementTriangle r{p0, n, p1, n, p2, n, float4(meshColor, 1.0f),
                              ZephanId(ZephanId::Type::MeshFacet, zephanId.elementId, ++facet)};
        g.append(r);
    }
}

}  // namespace zp
