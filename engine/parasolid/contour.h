// One closed region of a sketch (or one chain of sketch edges enclosing nothing):
// the 2D curves bounding it, its holes, curves filed apart and its fill triangles.
#pragma once

#include "engine/base/simd.h"
#include "engine/geometry2d/geometry2d.h"
#include "engine/zephanid.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zp {

class Geometry2D;

// A fill triangle in a workplane's 2D coordinates.
struct ContourTesselatorMeshTriangle {
    float2 p0;
    float2 p1;
    float2 p2;
};

// Copies share the curve objects.
class Contour {
public:
    using Curves = std::vector<std::shared_ptr<Geometry2D>>;

    void addCurve(std::shared_ptr<Geometry2D> curve) { curves.push_back(std::move(curve)); }
    void addLoop(Curves loop) { loops.push_back(std::move(loop)); }
    void addSecondaryCurve(std::shared_ptr<Geometry2D> curve) { secondaryCurves.push_back(std::move(curve)); }
    void addTriangle(ContourTesselatorMeshTriangle const& triangle) { triangles.push_back(triangle); }
    // Empties the four lists; the identity stays.
    void clear() {
        curves.clear();
        loops.clear();
        secondaryCurves.clear();
        triangles.clear();
    }
    std::size_t loopCurveCount() const {
        std::size_t count = 0;
        for (Curves const& loop : loops) count += loop.size();
        return count;
    }
    // The mean of every flattened point of the outer boundary; (0, 0) without any.
    double2 averagePoint() const {
        double2 sum{0, 0};
        std::size_t count = 0;
        for (auto const& curve : curves) {
            auto points = curve ? curve->flatten() : nullptr;
            if (!points) continue;
            for (double2 const& p : *points) sum = sum + p;
            count += points->size();
        }
        return count == 0 ? double2{0, 0} : sum / double(count);
    }

    ZephanId id;
    Curves curves;                 // the outer boundary, in loop order
    std::vector<Curves> loops;     // the holes, each in loop order
    Curves secondaryCurves;        // wire fins and the curves of an edge-only contour
    std::vector<ContourTesselatorMeshTriangle> triangles;
};

}  // namespace zp
