// Presentation data kept inside kernel attributes: body colours, element
// identities on edges and other entities, and the facet-geometry question.
#pragma once

#include "engine/base/simd.h"
#include "engine/zephanid.h"

#include <utility>
#include <vector>

namespace zp::parasolid {

// Sets the body colour and removes every face colour of the body.
void setBodyColorAttributes(int body, float3 const& color);
// The body colour, else the default body colour of the settings.
float3 getBodyColorAttributes(int body);
// An identity once given stays: a second call changes nothing.
void setEntityZephanId(int entity, ZephanId const& id);
// The same for many entities in one kernel change (a sketch sheet has hundreds of edges).
void setEntityZephanIds(std::vector<std::pair<int, ZephanId>> const& identities);
// All zeros when the entity carries no identity.
ZephanId getEntityZephanId(int entity);
// Whether the entity is a body or face made from a mesh (facet or mixed geometry).
bool hasFacetGeometry(int entity);
// The attribute definitions used on the body; prints diagnostics.
std::vector<int> dumpBodyAttributes(int body, bool verbose);

}  // namespace zp::parasolid
