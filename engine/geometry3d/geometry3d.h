// The abstract 3D curve of a kernel edge: flattened into a world-space polyline
// for display, and mapped into a work plane's 2D frame as a sketch curve.
// 3D curves are never stored.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zp {

class Geometry2D;
struct Workplane;

class Geometry3D {
public:
    bool isReversed = false;  // against the orientation of its kernel edge
    ZephanId zephanId;        // the edge it was made from
    int32_t kernelTag = 0;
    bool isWire = false;      // made from a wire fin of a kernel loop

    virtual ~Geometry3D() = default;

    // World coordinates in the stored orientation; isReversed is not applied.
    virtual std::shared_ptr<std::vector<double3>> flatten() const = 0;
    // The curve in the work plane's frame; points off the plane are projected onto it.
    virtual std::shared_ptr<Geometry2D> transformTo2D(Workplane const& workplane) const = 0;
    // flatten() in single precision, each point as (x, y, z, 0).
    virtual std::shared_ptr<std::vector<float4>> flattenFloat() const;

protected:
    Geometry3D() = default;
    Geometry3D(Geometry3D const&) = default;
    Geometry3D& operator=(Geometry3D const&) = default;
};

// p by the plane's toLocal matrix, first two components: the part along the normal is dropped.
double2 mapIntoWorkplane(double3 p, Workplane const& workplane);

// A frame that flattening can go through: unit axes and finite matrices. Degenerate
// input (a zero normal, a start point on the centre) gives none instead of NaN points.
std::optional<Workplane> usableFrame(Workplane const& frame);

}  // namespace zp
