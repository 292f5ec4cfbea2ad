#include "engine/tools/pickrules.h"

#include <cmath>
#include <map>

namespace zp {

ZephanId resolvePickHits(SelectionFilter filter, double tolerance, PickHits hits) {
    using F = SelectionFilter;
    using Type = ZephanId::Type;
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
