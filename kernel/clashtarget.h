// One target of a clash test, made ready once for all its tools. A tool's clash type is
// settled from the faces near the tool where they tell, else worked out in full from
// its common with the target's part around it; the two roads are open on their own so
// that each can be held against the other.
#pragma once

#include "kernel/localpart.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <optional>
#include <vector>

namespace mk {

struct BodyTopology;
class CrossingClash;

class ClashTarget {
public:
    explicit ClashTarget(const BodyTopology& topo);
    ~ClashTarget();
    ClashTarget(const ClashTarget&) = delete;
    ClashTarget& operator=(const ClashTarget&) = delete;

    // The clash type of one solid tool, 0 when it does not touch the target.
    int typeOf(const TopoDS_Shape& tool);
    // The same from the faces near the tool alone; empty where they cannot tell.
    std::optional<int> quickTypeOf(const TopoDS_Shape& tool);
    // The same from the common of the tool with the target, or with the target's part
    // inside a box around the tool when the target reaches beyond that box.
    int fullTypeOf(const TopoDS_Shape& tool);

private:
    // The tool's box from its geometry, and the same with room for the boundary tolerance.
    struct Reach {
        Bnd_Box tight, box;
    };
    static Reach reachOf(const TopoDS_Shape& tool);
    std::optional<int> quick(const TopoDS_Shape& tool, const Reach& reach);
    int full(const TopoDS_Shape& tool, const Reach& reach);
    std::optional<int> withPart(const TopoDS_Shape& tool, const Bnd_Box& region);
    double wholeVolume();

    TopoDS_Shape shape_;
    std::vector<BoxedFace> faces_;
    Bnd_Box box_;
    std::optional<double> volume_;  // measured only when the whole target is used
    PointClassifier points_;
    std::unique_ptr<CrossingClash> crossings_;  // over faces_
};

}  // namespace mk
