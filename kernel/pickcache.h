// What a ray pick keeps of a body between picks: boxes of the body, its faces and
// edges, and one face intersector per face once the ray first meets its box (its
// boundary classifier is the costly part). A body's topology is replaced whenever
// the body changes, so the cache goes with it.
#pragma once

#include "kernel/records.h"

#include <Bnd_Box.hxx>
#include <IntCurvesFace_Intersector.hxx>

#include <memory>
#include <vector>

namespace mk {

class PickCache {
public:
    explicit PickCache(const BodyTopology& topo);

    const Bnd_Box& bodyBox() const { return bodyBox_; }
    const Bnd_Box& faceBox(int index) const { return faceBoxes_[size_t(index - 1)]; }
    const Bnd_Box& edgeBox(int index) const { return edgeBoxes_[size_t(index - 1)]; }
    // The intersector for the face at the index, made on first use.
    IntCurvesFace_Intersector& intersector(int index);
    // A copied topology must not use its source's cache.
    bool belongsTo(const BodyTopology& topo) const { return &topo_ == &topo; }

private:
    const BodyTopology& topo_;
    Bnd_Box bodyBox_;
    std::vector<Bnd_Box> faceBoxes_, edgeBoxes_;  // [index - 1]
    std::vector<std::unique_ptr<IntCurvesFace_Intersector>> intersectors_;
};

// The topology's cache, made on the first pick.
PickCache& pickCacheOf(const BodyTopology& topo);

}  // namespace mk
