/*
 * Formats an id as text, hashes it and maps it to its owning element; the two text forms differ
 * only in their separator.
 */
#include "engine/zephanid.h"

namespace zp {

std::string ZephanId::toStorageKey() const {
    return std::to_string(unsigned(type)) + ":" + std::to_string(elementId) + ":" + std::to_string(topologyId);
}

std::string ZephanId::toUiIdentifier() const {
    return std::to_string(unsigned(type)) + "-" + std::to_string(elementId) + "-" + std::to_string(topologyId);
}

std::size_t ZephanId::hash() const {
    // Stored hashes never leave the process, but the mixing is fixed so sets
    // iterate alike on every run.
    uint64_t h = type;
    // Each step mixes in the previous result, so the order of the parts matters; overflow simply
    // wraps.
    h ^= uint64_t(elementId) + 0x9e3779b9ull + (h << 6) + (h >> 2);
    h ^= uint64_t(topologyId) + 0x9e3779b9ull + (h << 6) + (h >> 2);
    return std::size_t(h);
}

ZephanId ZephanId::ownerElementId(ZephanId id) {
    switch (Type(id.type)) {
    case Type::SketchGeometry:
    case Type::SketchCurveOnSheetEdge:
    case Type::Sketch:
    case Type::Contour:
        // A contour {8, 12, 5} becomes the sketch {7, 12, 0}.
        return {Type::Sketch, id.elementId, 0};
    case Type::Edge:
    case Type::Face:
    case Type::Body:
        return {Type::Body, id.elementId, 0};
    case Type::Plane:
    case Type::Mesh:
    case Type::MeshFacet:
        return {id.type, id.elementId, 0};
    default:
        // Axes, origin planes, element defaults and unknown types keep even their topologyId.
        return id;
    }
}

}  // namespace zp
