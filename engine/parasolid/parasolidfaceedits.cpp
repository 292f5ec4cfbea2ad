// Local face edits and blend queries, one kernel call each.
#include "engine/parasolid/parasolidfaceedits.h"

#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/parasolid/localstatus.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidqueries.h"
#include "kernel/pkedits.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace zp::parasolid {

namespace {

// A face edit can return no error and still leave a bad local status, so the edits below test this
// after the return code. The unchecked status counts as success along with the plain ok.
bool statusOk(PK_TOPOL_local_r_t const& local) {
    return local.status == PK_local_status_ok_c || local.status == PK_local_status_nocheck_c;
}

// The blends the kernel identifies among the faces; empty after a logged failure.
template <class Visit> bool identify(std::vector<int> const& faces, int which, Visit&& visit) {
    // With no faces or a failed call the visitor never runs, so callers keep the value they set
    // beforehand: no chain, or false.
    if (faces.empty()) return false;
    pkx::IdentifyBlendsOptions options;
    options.which = which;
    pkx::BlendIdentification result;
    // The guard stands before the call so that the result is released on failure too. The arrays
    // in the result are gone once this function returns; a visitor has to copy what it keeps.
    ScopeGuard release([&] { PK_FACE_identify_blends_2_r_f(&result); });
    if (PK_FACE_identify_blends_2(int(faces.size()), faces.data(), &options, &result) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    visit(result);
    return true;
}

}  // namespace

std::optional<BlendChain> findBlendFacesChains(std::vector<int> const& faces) {
    std::optional<BlendChain> chain;
    identify(faces, pkx::token::identify_chains, [&](pkx::BlendIdentification const& result) {
        // Leaving the chain unset here separates "no blend" from a chain whose radius stayed 0
        // because no blend carried a size.
        if (result.n_blends == 0) return;
        chain.emplace();
        for (int b = 0; b < result.n_blends; ++b) {
            pkx::IdentifiedBlend const& blend = result.blends[b];
            chain->faces.insert(chain->faces.end(), blend.faces, blend.faces + blend.n_faces);
            // A later blend overwrites an earlier one: sizes 0.002 and 0.003 in turn give a radius
            // of 0.003.
            if (blend.n_doubles > 0) chain->radius = blend.doubles[0];
        }
    });
    return chain;
}

bool isBlendFace(int face) {
    bool found = false;
    identify({face}, pkx::token::identify_given,
             [&](pkx::BlendIdentification const& result) { found = result.n_blends > 0; });
    return found;
}

// The test compares counts: for three given faces the first identified blend must hold exactly
// three, so a blend of two or four gives false.
bool facesFormOneBlend(std::vector<int> const& faces) {
    bool one = false;
    identify(faces, pkx::token::identify_given, [&](pkx::BlendIdentification const& result) {
        one = result.n_blends > 0 && result.blends[0].n_faces == int(faces.size());
    });
    return one;
}

bool deleteFaces(std::vector<int> const& faces) {
    if (faces.empty()) return false;
    if (facesFormOneBlend(faces)) {
        // The options refer to one token per face, all alike; the vector has to outlive the kernel
        // call because only its pointer is passed.
        const std::vector<int> tokens(faces.size(), 22256);
        pkx::DeleteFacesetsOptions options;
        options.n_tokens = int(tokens.size());
        options.tokens = tokens.data();
        const int size = int(faces.size());
        // All the faces go in as a single set, hence a set count of 1 and one size.
        if (PK_FACE_delete_facesets(1, &size, faces.data(), &options, nullptr) != 0) {
            logError(__FILE__, __LINE__);
            return false;
        }
        return true;
    }
    pkx::DeleteFacesOptions options;
    pkx::TrackResults tracking;
    ScopeGuard release([&] { PK_ENTITY_track_r_f(&tracking); });
    if (PK_FACE_delete_2(int(faces.size()), faces.data(), &options, &tracking) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return true;
}

bool faceOffset(std::shared_ptr<std::vector<int>> const& faces, double distance) {
    if (!faces || faces->empty()) return false;
    // The kernel reads one offset per face from a parallel array, so the common distance is
    // repeated.
    const std::vector<double> offsets(faces->size(), distance);
    pkx::FaceOffsetOptions options;
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
    });
    if (PK_FACE_offset_2(int(faces->size()), faces->data(), offsets.data(), 1e-8, &options, &tracking, &local) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return statusOk(local);
}

bool faceTransform(std::shared_ptr<std::vector<int>> const& faces, double distance, double3 direction) {
    if (!faces || faces->empty()) return false;
    // The direction is not normalised, so its length scales the move: direction (0, 0, 2) with
    // distance 0.01 moves the faces by 0.02.
    const double vector[3] = {direction.x * distance, direction.y * distance, direction.z * distance};
    int transf = 0;
    if (PK_TRANSF_create_translation(vector, &transf) != 0) return false;
    // Every entry is the same transform tag, which is why the guard deletes it just once.
    const std::vector<int> transfs(faces->size(), transf);
    pkx::FaceTransformOptions options;
    pkx::TrackResults tracking;
    PK_TOPOL_local_r_t local;
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_TOPOL_local_r_f(&local);
        PK_ENTITY_delete(1, &transf);
    });
    if (PK_FACE_transform_2(int(faces->size()), faces->data(), transfs.data(), 1e-8, &options, &tracking, &local) !=
        0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return statusOk(local);
}

std::shared_ptr<std::vector<int>> addSmoothNeighbourFaces(std::shared_ptr<std::vector<int>> const& faces) {
    auto result = std::make_shared<std::vector<int>>(faces ? *faces : std::vector<int>{});
    if (!faces) return result;
    // The loop walks the input and not the growing result, so neighbours found here are not
    // expanded in turn; one call adds one ring of faces.
    for (int face : *faces)
        for (int edge : faceEdges(face)) {
            bool smooth = false;
            // An edge whose query fails is treated as sharp and skipped.
            if (PK_EDGE_is_smooth(edge, 0.08, &smooth) != 0 || !smooth) continue;
            for (int neighbour : edgeFaces(edge))
                if (std::find(result->begin(), result->end(), neighbour) == result->end()) {
                    // The search above passes over the face itself and those already added, which
                    // keeps the result free of new duplicates. The break limits each edge to one
                    // addition.
                    result->push_back(neighbour);
                    break;
                }
        }
    return result;
}

bool editBlends(std::vector<int> const& faces, double radius) {
    if (faces.empty()) return false;
    // The first face decides the facet settings for the whole call.
    const bool facet = hasFacetGeometry(faces.front());
    pkx::FaceChange change;
    change.radius = radius;
    if (facet) change.blend_token2 = pkx::token::facet_blend;
    // Each face names its change record by index; there is one record, so all indices are 0.
    const std::vector<int> index(faces.size(), 0);
    pkx::FaceChangeOptions options;
    if (facet) options.token236 = 24122;
    pkx::TrackResults tracking, simplifyTracking;
    PK_TOPOL_local_r_t local;
    ScopeGuard release([&] {
        PK_ENTITY_track_r_f(&tracking);
        PK_ENTITY_track_r_f(&simplifyTracking);
        PK_TOPOL_local_r_f(&local);
    });
    if (PK_FACE_change(int(faces.size()), faces.data(), index.data(), 1, &change, &options, &tracking, &local, 1e-8) !=
        0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    if (!statusOk(local)) {
        ::zp::logLine(::zp::LogLayer::kernel, fmt::format("editBlends status {}", localStatusName(local.status)));
        return false;
    }
    // The radius change has already been applied at this point, so a false from the simplification
    // does not mean that the body is unchanged.
    pkx::SimplifyOptions simplify;
    if (PK_FACE_simplify_geom(int(faces.size()), faces.data(), &simplify, &simplifyTracking) != 0) {
        logError(__FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace zp::parasolid
