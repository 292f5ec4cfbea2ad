// Filling the pick cache: boxes at once, intersectors only for faces a ray reaches.
#include "kernel/pickcache.h"

#include <BRepBndLib.hxx>
#include <TopoDS.hxx>

namespace mk {

// Measures every face and edge of the topology once, so that picks can discard most shapes by box
// alone. The box lists follow the order of the topology's maps, which count from 1, so index i
// sits in slot i - 1. Intersector slots start empty and are filled by the first request for their
// face.
PickCache::PickCache(const BodyTopology& topo) : topo_(topo) {
    BRepBndLib::Add(topo.shape, bodyBox_);
    faceBoxes_.resize(size_t(topo.faces.Extent()));
    for (int i = 1; i <= topo.faces.Extent(); ++i) BRepBndLib::Add(topo.faces(i), faceBoxes_[size_t(i - 1)]);
    edgeBoxes_.resize(size_t(topo.edges.Extent()));
    for (int i = 1; i <= topo.edges.Extent(); ++i) BRepBndLib::Add(topo.edges(i), edgeBoxes_[size_t(i - 1)]);
    intersectors_.resize(size_t(topo.faces.Extent()));
}

IntCurvesFace_Intersector& PickCache::intersector(int index) {
    auto& slot = intersectors_[size_t(index - 1)];
    if (!slot) slot = std::make_unique<IntCurvesFace_Intersector>(TopoDS::Face(topo_.faces(index)), 1e-5);
    return *slot;
}

PickCache& pickCacheOf(const BodyTopology& topo) {
    // The topology holds its cache by shared pointer, so a copy arrives with its source's cache;
    // the address test catches this and gives the copy its own, leaving the source's alone.
    if (!topo.pickCache || !topo.pickCache->belongsTo(topo)) topo.pickCache = std::make_shared<PickCache>(topo);
    return *topo.pickCache;
}

}  // namespace mk
