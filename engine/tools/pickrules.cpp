#include "engine/tools/pickrules.h"

#include <cmath>
#include <map>

namespace zp {

namespace {

// How close to its line a sketch curve must be to win over a region of its own sketch:
// inside a small circle most points are within the full pick radius of the curve.
constexpr double kCurveOverOwnRegion = 0.5;

bool sameSketchCurveAndRegion(PickHit const& line, PickHit const& region) {
    return line.id.type == uint8_t(ZephanId::Type::SketchGeometry) && line.id.elementId == region.id.elementId;
}

}  // namespace

ZephanId resolvePickHits(SelectionFilter filter, double tolerance, PickHits hits) {
    using F = SelectionFilter;
    using Type = ZephanId::Type;
    // A curve and a region of one sketch lie in one plane, where nearness along the ray
    // is only the slant of the view: the pointer's distance from the curve decides.
    if (hits.polyline && hits.contour && sameSketchCurveAndRegion(*hits.polyline, *hits.contour)) {
        if (hits.polyline->shareOfPickRadius <= kCurveOverOwnRegion)
            hits.contour.reset();
        else
            hits.polyline.reset();
    }
    if (hits.contour && hits.face && std::abs(hits.contour->rayParameter - hits.face->rayParameter) <= tolerance)
        hits.face.reset();
    if (hits.polyline && hits.face && std::abs(hits.polyline->rayParameter - hits.face->rayParameter) < 20 * tolerance)
        hits.face.reset();

    // Nearest along the ray; of equal parameters the later kind in this order wins.
    std::map<double, ZephanId> byParameter;
    for (auto const* hit : {&hits.polyline, &hits.face, &hits.contour, &hits.plane, &hits.axis, &hits.meshFacet})
        if (*hit) byParameter[(*hit)->rayParameter] = (*hit)->id;
    if (byParameter.empty()) return {};
    const ZephanId id = byParameter.begin()->second;
    if (filter.has(F::Multiple | F::Body) && (id.type == uint8_t(Type::Edge) || id.type == uint8_t(Type::Face)))
        return ZephanId(Type::Body, id.elementId, 0);
    if (filter.has(F::Mesh) && id.type == uint8_t(Type::MeshFacet)) return ZephanId(Type::Mesh, id.elementId, 0);
    return id;
}

}  // namespace zp
