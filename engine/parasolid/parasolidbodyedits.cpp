// Edits of an element's body: hollowing, fillets and chamfers, blend edits, face
// taper and face offset. The tools hold the document lock and go back to their
// start mark before each call.
#include "engine/parasolid/parasolidelement.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/localization.h"
#include "engine/parasolid/localstatus.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidfaceedits.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidnames.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/parasolidredundant.h"
#include "kernel/pkedits.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zp {

namespace {

// Sizes, radii and distances below this count as zero. For blends, chamfers and offsets that means
// success without a change; in editBlends it means removing the faces.
constexpr double smallestSize = 1e-8;
constexpr double smallestAngle = 1e-11;

std::string impossible() { return Localization::localized("Modelling operation impossible"); }

// Keeps order and duplicates, so the first tag belongs to the first identity. The topology number
// of an identity is used directly as the kernel tag.
std::vector<int> tagsOf(std::vector<ZephanId> const& ids) {
    std::vector<int> tags;
    tags.reserve(ids.size());
    for (auto const& id : ids) tags.push_back(int(id.topologyId));
    return tags;
}

void print(std::string const& line) {
    ::zp::logLine(::zp::LogLayer::kernel, line);
}

}  // namespace

// The methods here share one convention: nullopt means done or nothing to do, and a text is the
// message to show. Without open faces the body is left as it is, which counts as success.
std::optional<std::string> ParasolidBodyElement::hollowBody(std::vector<ZephanId> const& openFaces, double thickness) {
    if (openFaces.empty()) return std::nullopt;
    const std::vector<int> faces = tagsOf(openFaces);
    pkx::HollowOptions options;
    // The options only point at the tags, so the vector has to outlive the hollow call.
    options.n_open = int(faces.size());
    options.open_faces = faces.data();
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    // Both results are freed on each way out, including when the kernel refuses.
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
    });
    if (PK_BODY_hollow_2(bodyTag, thickness, 1e-8, &options, &tracking, &local) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return impossible();
    }
    // A call that returns 0 can still have failed locally, so the status is checked as well. A
    // result the kernel did not check is accepted too, unlike in faceTaper.
    if (local.status == PK_local_status_ok_c || local.status == PK_local_status_nocheck_c) return std::nullopt;
    print(fmt::format("Hollow status {}", parasolid::localStatusName(local.status)));
    for (int i = 0; i < local.n_entities; ++i) print(fmt::format("Hollow error entity {}", local.entities[i]));
    return impossible();
}

// Looks for vertices where three or more of the given edges meet; fewer than three edges cannot
// form one.
std::vector<int> ParasolidBodyElement::cornerVertices(std::vector<int> const& edges) {
    std::vector<int> corners;
    if (edges.size() < 3) return corners;
    std::vector<std::array<int, 2>> ends;
    for (int edge : edges) {
        int v[2] = {0, 0};
        if (PK_EDGE_ask_vertices(edge, v) != 0) break;
        ends.push_back({v[0], v[1]});
    }
    // Each edge is compared only with those after it, so a count above 1 means this edge and at
    // least two more share the vertex. For edges 1-2, 1-3 and 1-4 the first edge counts vertex 1
    // twice and makes it a corner, while the second counts it only once. A vertex tag of 0 stands
    // for no vertex and is not counted.
    for (size_t i = 0; i < ends.size(); ++i) {
        int count[2] = {0, 0};
        for (size_t j = i + 1; j < ends.size(); ++j)
            for (int k = 0; k < 2; ++k)
                if (ends[i][size_t(k)] != 0 && (ends[j][0] == ends[i][size_t(k)] || ends[j][1] == ends[i][size_t(k)]))
                    ++count[k];
        auto known = [&](int v) { return std::find(corners.begin(), corners.end(), v) != corners.end(); };
        if (count[0] > 1) {
            if (known(ends[i][0])) continue;
            corners.push_back(ends[i][0]);
        }
        if (count[1] > 1 && !known(ends[i][1])) corners.push_back(ends[i][1]);
    }
    return corners;
}

// Works in two kernel steps: the blends are first set on the edges, then fixed on the body, which
// is what changes its shape. Either step can refuse, and both refusals get their message from the
// same lambda. No edges or a negligible size is success without a change.
std::optional<std::string> ParasolidBodyElement::blendOrChamferBody(std::vector<ZephanId> const& edgeIds, bool chamfer,
                                                                    double size, bool corners, bool tangentChain) {
    if (edgeIds.empty() || std::abs(size) < smallestSize) return std::nullopt;
    std::vector<int> edges;
    for (auto const& id : edgeIds) {
        const int edge = int(id.topologyId);
        // An edge may be picked by the user and also be found in the tangent chain of another, so
        // each tag is added only once. If edges 5 and 6 are picked and the chain of 5 is 5, 6, 7,
        // the list becomes 5, 6, 7.
        if (std::find(edges.begin(), edges.end(), edge) == edges.end()) edges.push_back(edge);
        if (!tangentChain) continue;
        int n = 0, *chain = nullptr;
        ScopeGuard release([&] { PK_MEMORY_free(chain); });
        pkx::G1Options g1;
        // A chain that cannot be found is no failure; the picked edge is then blended alone.
        if (PK_EDGE_find_g1_edges(edge, &g1, 1e-8, &n, &chain) != 0) continue;
        for (int i = 0; i < n; ++i)
            if (std::find(edges.begin(), edges.end(), chain[i]) == edges.end()) edges.push_back(chain[i]);
    }
    // The list cannot be empty here, because every picked edge is in it. The first edge decides
    // the options for them all.
    const bool facet = parasolid::hasFacetGeometry(edges.front());
    int n = 0, *blended = nullptr;
    ScopeGuard releaseBlended([&] { PK_MEMORY_free(blended); });
    int code = 0;
    if (chamfer) {
        pkx::ChamferOptions options;
        if (facet) options.token4 = 18440, options.token5 = 18450;
        // The same size is passed for both sides of the edge, which makes the chamfer symmetric.
        code = PK_EDGE_set_blend_chamfer(int(edges.size()), edges.data(), size, size, nullptr, &options, &n, &blended);
    } else {
        pkx::BlendOptions options;
        if (facet) options.token4 = 18440, options.token5 = 18450;
        code = PK_EDGE_set_blend_constant(int(edges.size()), edges.data(), size, &options, &n, &blended);
    }
    // A size too large may be found when the blends are set or only when they are fixed.
    auto refusal = [chamfer](int failure) {
        parasolid::logError(__FILE__, __LINE__);
        if (chamfer && failure == pkx::err::chamfer_too_large) return Localization::localized("Chamfer too large");
        if (!chamfer && failure == pkx::err::radius_too_large) return Localization::localized("Radius too large");
        return impossible();
    };
    if (code != 0) return refusal(code);
    // The corner part is passed as documented; the kernel blends corners itself.
    pkx::FixBlendsOptions fix;
    // These containers are declared outside the block that fills them because the fix options keep
    // plain pointers into them, which must stay valid until PK_BODY_fix_blends has returned.
    std::vector<int> cornerList, cornerTokens;
    // A plain bool array, since std::vector<bool> packs its values and cannot supply the bool
    // pointer the options take.
    std::unique_ptr<bool[]> flags;
    std::vector<double> sizes;
    if (corners) {
        cornerList = cornerVertices(edges);
        if (!cornerList.empty()) {
            flags.reset(new bool[edges.size()]);
            for (size_t i = 0; i < edges.size(); ++i) {
                int v[2] = {0, 0};
                const bool asked = PK_EDGE_ask_vertices(edges[i], v) == 0;
                // False only when the edge's first vertex is a corner. With corner 7, an edge from
                // 7 to 9 gets false and one from 9 to 7 gets true; an edge whose vertices cannot
                // be read gets true.
                flags[i] = !asked || std::find(cornerList.begin(), cornerList.end(), v[0]) == cornerList.end();
            }
            // Sizes run parallel to the edges and tokens to the corner vertices, so their lengths
            // must match the two counts set below.
            sizes.assign(edges.size(), size);
            cornerTokens.assign(cornerList.size(), 23131);
            fix.n_edges = int(edges.size());
            fix.edges = edges.data();
            fix.edge_flags = flags.get();
            fix.edge_sizes = sizes.data();
            fix.vertex_token = 23131;
            fix.n_vertices = int(cornerList.size());
            fix.vertices = cornerList.data();
            fix.vertex_tokens = cornerTokens.data();
        }
    }
    if (parasolid::hasFacetGeometry(bodyTag)) fix.third = false, fix.token6 = 22381;
    int nFaces = 0, fault = 0, *faces = nullptr;
    pkx::BlendInfo* infos = nullptr;
    ScopeGuard releaseFaces([&] {
        PK_MEMORY_free(faces);
        PK_MEMORY_free(infos);
    });
    if (const int fixed = PK_BODY_fix_blends(bodyTag, &fix, &nFaces, &faces, &infos, &fault); fixed != 0)
        return refusal(fixed);
    if (corners) {
        // Corner patches: a kernel that leaves holes at corners reports them here.
        std::vector<int> patches;
        for (int i = 0; i < nFaces; ++i)
            if (infos && infos[i].corner >= 3) patches.push_back(faces[i]);
        // Patches are covered in groups of six, and only when they divide evenly: 12 give two
        // covers, while 7 give none.
        if (!patches.empty() && patches.size() % 6 == 0) {
            for (size_t g = 0; g < patches.size(); g += 6) {
                pkx::CoverOptions cover;
                pkx::TrackResults tracking;
                if (PK_FACE_cover(6, patches.data() + g, &cover, &tracking) != 0) parasolid::logError(__FILE__, __LINE__);
                // The tracking result belongs to a single pass and is freed there, whether or not
                // the cover succeeded.
                PK_ENTITY_track_r_f(&tracking);
            }
            parasolid::deleteRedundantTopology(bodyTag);
        }
    }
    // The fault is reported apart from the return code, so fixing can return 0 and still have
    // failed.
    if (fault == pkx::token::fix_blends_ok) return std::nullopt;
    parasolid::logErrorWithEntities();
    return impossible();
}

std::optional<std::string> ParasolidBodyElement::editBlends(std::vector<ZephanId> const& faceIds, double radius) {
    if (faceIds.empty()) return std::nullopt;
    const std::vector<int> faces = tagsOf(faceIds);
    // A radius of practically zero removes the blend faces instead of giving them a new size.
    const bool done = std::abs(radius) < smallestSize ? parasolid::deleteFaces(faces) : parasolid::editBlends(faces, radius);
    if (!done) return impossible();
    return std::nullopt;
}

std::optional<std::string> ParasolidBodyElement::faceTaper(std::vector<ZephanId> const& faceIds,
                                                           std::vector<ZephanId> const& references, double3 direction,
                                                           double angle) {
    // Tested before the lists, so a zero angle succeeds even when faces or references are missing;
    // with a real angle a missing list is a refusal.
    if (std::abs(angle) < smallestAngle) return std::nullopt;
    if (faceIds.empty() || references.empty()) return impossible();
    const std::vector<int> faces = tagsOf(faceIds);
    // The kernel takes one reference per face, and the first reference serves them all: three
    // faces with references 40 and 41 give {40, 40, 40}.
    const std::vector<int> refs(faces.size(), int(references.front().topologyId));
    pkx::TaperOptions options;
    if (parasolid::hasFacetGeometry(faces.front())) options.token56 = 24121;
    const double dir[3] = {direction.x, direction.y, direction.z};
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
    });
    const int code = PK_FACE_taper(int(faces.size()), faces.data(), refs.data(), dir, angle, 1e-8, &options, &tracking,
                                   &local);
    if (code != 0 || local.status != PK_local_status_ok_c) {
        print(fmt::format("taper status {}", parasolid::localStatusName(local.status)));
        for (int i = 0; i < local.n_entities; ++i) {
            int cls = 0;
            PK_ENTITY_ask_class(local.entities[i], &cls);
            print(fmt::format("taper error entity {}, class {}", local.entities[i], cls));
        }
        parasolid::logError(__FILE__, __LINE__);
        return impossible();
    }
    // The body to check is asked of the first tapered face and not taken from bodyTag.
    int body = 0;
    if (PK_FACE_ask_body(faces.front(), &body) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return impossible();
    }
    // A result with faults is a failure, not a taper.
    if (!parasolid::checkBody(body)) return impossible();
    return std::nullopt;
}

// Chooses the kind of offset by whether the picked faces have smooth neighbours. If one picked
// face grows to three, all three are moved along the direction; if nothing is added, the faces are
// offset along their normals.
std::optional<std::string> ParasolidBodyElement::offsetFaces(std::vector<ZephanId> const& faceIds, double3 direction,
                                                             double distance) {
    if (faceIds.empty() || std::abs(distance) < smallestSize) return std::nullopt;
    auto faces = std::make_shared<std::vector<int>>(tagsOf(faceIds));
    auto extended = parasolid::addSmoothNeighbourFaces(faces);
    // The comparison relies on faces still holding just the picked tags, so the helper must return
    // its longer list separately.
    if (extended->size() > faces->size()) return offsetFacesAlong(extended, direction, distance);
    return offsetFacesNormal(extended, distance);
}

std::optional<std::string> ParasolidBodyElement::offsetFacesAlong(std::shared_ptr<std::vector<int>> const& faces,
                                                                  double3 direction, double distance) {
    // Repeats the tests of offsetFaces and adds one for a null list, so the method also holds when
    // called on its own.
    if (!faces || faces->empty() || std::abs(distance) < smallestSize) return std::nullopt;
    if (!parasolid::faceTransform(faces, distance, direction)) return impossible();
    return std::nullopt;
}

std::optional<std::string> ParasolidBodyElement::offsetFacesNormal(std::shared_ptr<std::vector<int>> const& faces,
                                                                   double distance) {
    // Passes its arguments on unfiltered; offsetFaces has already turned away empty picks and
    // negligible distances.
    if (!parasolid::faceOffset(faces, distance)) return impossible();
    return std::nullopt;
}

void ParasolidBodyElement::deleteRedundantTopology() { parasolid::deleteRedundantTopology(bodyTag); }

}  // namespace zp
