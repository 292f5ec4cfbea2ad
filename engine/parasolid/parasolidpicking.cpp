/*
 * Answers pointer rays with points and tags from the visible bodies, and keeps the engine's centre
 * of gravity up to date. The two ray questions share one helper, which fetches the body tags from
 * the engine's database, makes the direction a unit vector and runs the kernel pick. The caller
 * then reads the first face or edge from the results before their holder goes out of scope and
 * frees them. The centre of gravity takes its body tags from the caller and writes to the shared
 * engine object.
 */
#include "engine/parasolid/parasolidpicking.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <cmath>
#include <memory>

namespace zp::parasolid {

namespace {

std::vector<int32_t> visibleBodyTags() {
    auto database = Engine::shared().database;
    if (!database) return {};
    return database->perform([](std::shared_ptr<Database> const& d) { return d->getAllParasolidVisibleBodyTags(); });
}

// Owns the arrays the kernel fills in. Copying is deleted because two destructors would free the
// same results.
struct Picked {
    pkx::PickResults results;
    bool ok = false;
    Picked() = default;
    Picked(Picked const&) = delete;
    ~Picked() { PK_BODY_pick_topols_r_f(&results); }
};

// The kernel pick of the visible bodies; not ok when there are none or the kernel fails.
void pick(Picked& picked, double3 origin, double3 direction, int maxEdges, double edgeDistance, int method) {
    const std::vector<int32_t> bodies = visibleBodyTags();
    if (bodies.empty()) return;
    const double span = length(direction);
    // The negated comparison also turns away NaN, so the division below gets a positive, finite
    // length.
    if (!(span > 0) || !std::isfinite(span)) return;
    const double3 unit = direction / span;
    pkx::Ray ray;
    ray.location[0] = origin.x;
    ray.location[1] = origin.y;
    ray.location[2] = origin.z;
    ray.axis[0] = unit.x;
    ray.axis[1] = unit.y;
    ray.axis[2] = unit.z;
    pkx::PickOptions options;
    options.max_faces = 1;
    options.max_edges = maxEdges;
    options.edge_distance = edgeDistance;
    options.method = method;
    if (PK_BODY_pick_topols(int(bodies.size()), bodies.data(), nullptr, &ray, &options, &picked.results) != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    picked.ok = true;
}

double3 toDouble3(const double p[3]) { return {p[0], p[1], p[2]}; }

}  // namespace

std::optional<int32_t> pickVisibleBody(double3 rayOrigin, double3 rayDirection) {
    Picked picked;
    pick(picked, rayOrigin, rayDirection, 0, 0.0, 20901);
    if (!picked.ok || picked.results.n_faces == 0) return std::nullopt;
    int body = 0;
    if (PK_FACE_ask_body(picked.results.faces[0].topol, &body) != 0) {
        logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    return body;
}

std::optional<double3> nearestPointOnAllBodies(TouchEvent const& event, double factor) {
    const double limit = event.pickTolerance * factor;
    Picked picked;
    // A limit that is NaN, infinite, zero or negative becomes an edge distance of 0. With a
    // tolerance of 0.5 and a factor of 4 it is 2.
    pick(picked, event.rayOrigin, event.rayDirection, 1, std::isfinite(limit) && limit > 0 ? limit : 0.0, 20900);
    if (!picked.ok) return std::nullopt;
    if (picked.results.n_faces > 0) return toDouble3(picked.results.faces[0].point);
    if (picked.results.n_edges == 0) return std::nullopt;
    const double origin[3] = {event.rayOrigin.x, event.rayOrigin.y, event.rayOrigin.z};
    pkx::RangeArrayOptions options;
    pkx::RangeResult range;
    if (PK_TOPOL_range_array_vector(1, &picked.results.edges[0].topol, origin, &options, &range) != 0) return std::nullopt;
    return toDouble3(range.point);
}

void updateCentreOfGravity(std::vector<int32_t> const& bodyTags) {
    Engine& engine = Engine::shared();
    // Cleared before anything can fail, so an empty list or a refused calculation leaves a null
    // centre, not that of earlier bodies.
    engine.centerOfBodies.reset();
    if (bodyTags.empty()) return;
    pkx::MassOptions options;
    double amount = 0, mass = 0, cofg[3] = {0, 0, 0};
    if (PK_TOPOL_eval_mass_props(int(bodyTags.size()), bodyTags.data(), 0.5, &options, &amount, &mass, cofg, nullptr,
                                 nullptr) != 0) {
        logError(__FILE__, __LINE__);
        return;
    }
    engine.centerOfBodies = std::make_unique<double3>(double3{cofg[0], cofg[1], cofg[2]});
}

}  // namespace zp::parasolid
