// Which of the hits of one pick ray a tool gets: a sketch curve against a region of
// its own sketch by the pointer's distance from the curve, contours drawn on a face
// and edges bounding it over the face, then the nearest hit along the ray.
#pragma once

#include "engine/base/simd.h"
#include "engine/tools/selectionfilter.h"
#include "engine/zephanid.h"

#include <optional>

namespace zp {

struct PickHit {
    ZephanId id;
    double rayParameter = 0;
    // A line's distance from the ray, as a share of the pick radius at its depth.
    double shareOfPickRadius = 0;
};

// One optional hit per kind the document picks.
struct PickHits {
    std::optional<PickHit> polyline{};
    std::optional<PickHit> face{};
    std::optional<PickHit> contour{};
    std::optional<PickHit> plane{};
    std::optional<PickHit> axis{};
    std::optional<PickHit> meshFacet{};
};

// The winning id, turned into its body or mesh when the filter asks for wholes;
// all zeros when nothing was hit.
ZephanId resolvePickHits(SelectionFilter filter, double pickTolerance, PickHits hits);

}  // namespace zp
