// Where the sketch tool's sketch lives: moving an untouched sketch onto a clicked
// body face, and leaving no empty sketch behind when nothing was drawn in it.
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "engine/sketch/inputsubmodemanager.h"
#include "engine/sketch/sketchelement.h"
#include "engine/sketch/sketchinputmanager.h"
#include "engine/undomanager.h"

#include <cmath>

namespace zp {

namespace {

// Picked points come from single-precision triangles.
constexpr double kSamePlane = 1e-6;

// Drawing has not begun: the default sub-mode, or a shape sub-mode before its first point.
bool beforeFirstPoint(InputSubmode code, InputSubModeManager const* sub) {
    if (code == input_submode::Default) return true;
    return code >= 1 && code <= 7 && sub && sub->points.placedCount() == 0;
}

// How far along the ray it meets the plane; none when parallel or behind.
std::optional<double> distanceToPlane(TouchEvent const& event, Workplane const& plane) {
    const double a = simd::dot(plane.normal, event.rayDirection);
    if (std::abs(a) < 1e-12) return std::nullopt;
    const double t = simd::dot(plane.normal, plane.origin - event.rayOrigin) / a;
    if (!(t > 0)) return std::nullopt;
    return t * simd::length(event.rayDirection);
}

}  // namespace

std::optional<ZephanId> SketchInputManager::faceToStartOn(TouchEvent const& event) const {
    auto& engine = Engine::shared();
    if (!sketch || !sketch->geometries.empty() || !engine.database) return std::nullopt;
    if (!beforeFirstPoint(engine.inputSubMode, currentSubMode.get())) return std::nullopt;
    auto pick = engine.database->perform(
        [&](std::shared_ptr<Database> const& document) { return document->pickFace(event); });
    if (!pick || pick->zephanId.type != uint8_t(ZephanId::Type::Face)) return std::nullopt;
    if (sketch->workplane) {
        Workplane const& own = *sketch->workplane;
        // A face in the sketch's own plane is where the sketch is already.
        if (std::abs(simd::dot(own.normal, pick->point - own.origin)) < kSamePlane) return std::nullopt;
        // A sketch plane in front of the face takes the click as before.
        if (auto plane = distanceToPlane(event, own); plane && *plane < simd::distance(pick->point, event.rayOrigin))
            return std::nullopt;
    }
    return pick->zephanId;
}

std::shared_ptr<SketchElement> SketchInputManager::handOverSketch() {
    sketchHandedOver = true;
    return sketch;
}

void SketchInputManager::dropWhenLeftEmpty() {
    auto& engine = Engine::shared();
    if (!creation || sketchHandedOver || !sketch->geometries.empty() || !engine.undoManager || !engine.database)
        return;
    // Only while making the sketch is still the last step taken, and none waits to be
    // taken after it: later steps refer to it.
    if (engine.undoManager->lastDoneTicket() != creation || engine.undoManager->latestTicket() != *creation) return;
    // The document may be another project's by now, and its history with it.
    const bool erased = engine.database->perform([&](std::shared_ptr<Database> const& document) {
        if (document->findElementById(sketch->zephanId) != sketch) return false;
        document->erase(sketch->zephanId);
        document->rebuildGPUVertexBuffer();
        return true;
    });
    if (!erased) return;
    engine.undoManager->forgetIfLastDone(*creation);
    creation.reset();
    if (hiddenPlane) engine.setVisibilityToElements(std::vector<ZephanId>{*hiddenPlane}, Element::Visible);
}

}  // namespace zp
