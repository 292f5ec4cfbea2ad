#include "engine/parasolid/parasolidpicking.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidlog.h"
#include "kernel/pk.h"

#include <memory>

namespace zp::parasolid {

namespace {

[[maybe_unused]] std::vector<int32_t> visibleBodyTags() {
    auto database = Engine::shared().database;
    if (!database) return {};
    return database->perform([](std::shared_ptr<Database> const& d) { return d->getAllParasolidVisibleBodyTags(); });
}

}  // namespace

std::optional<int32_t> pickVisibleBody(double3, double3) { return std::nullopt; }

std::optional<double3> nearestPointOnAllBodies(TouchEvent const&, double) { return std::nullopt; }

void updateCentreOfGravity(std::vector<int32_t> const& bodyTags) {
    Engine& engine = Engine::shared();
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
