/*
 * Builds construction planes and draws each as a square centred on its origin. The default planes
 * are derived from two axes of a base plane, then given a reference id in place of the
 * constructor's. Drawing reads the held work plane and the configured length unit when it runs, so
 * a change to either shows only after the buffers are generated again.
 */
#include "engine/sketch/planeelement.h"

#include "engine/engine.h"
#include "engine/formatter.h"
#include "engine/localization.h"

#include <mutex>

namespace zp {

std::string PlaneElement::baseElementName() const { return Localization::localized("Plane"); }

PlaneElement::PlaneElement(Workplane const& plane) : workplane(std::make_shared<Workplane>(plane)) {
    zephanId.type = uint8_t(ZephanId::Type::Plane);
    zephanId.topologyId = 1;
}

std::shared_ptr<PlaneElement> PlaneElement::makeWithOrientation(Workplane const& base, int32_t code, double3 offset) {
    auto direction = [&](int column) { return base.toWorld[column].xyz(); };
    double3 first, second;
    switch (code) {
        case 4: first = direction(0), second = direction(1); break;
        case 5: first = direction(0), second = direction(2); break;
        case 6: first = direction(1), second = direction(2); break;
        // An unknown code yields null, so callers must check the result.
        default: return nullptr;
    }
    const double3 origin = (base.toWorld * double4(offset, 1.0)).xyz();
    const double3 x = simd::normalize(first);
    // The first axis is kept as x, and y is rebuilt from the normal to make the frame
    // right-handed. For code 5 on an unrotated base, x = (1, 0, 0) and second = (0, 0, 1) give n =
    // (0, -1, 0) and y = (0, 0, 1).
    const double3 n = simd::cross(x, simd::normalize(second));
    const double3 y = simd::cross(n, x);
    auto plane = std::make_shared<PlaneElement>(Workplane::fromAxes(origin, x, y, n));
    // Codes 4, 5 and 6 become topology ids 1, 2 and 3.
    plane->zephanId = ZephanId(ZephanId::Type::OriginPlane, ZephanId::kReferenceElementId, uint32_t(code - 3));
    plane->visibility = Visible;
    return plane;
}

void PlaneElement::setOrigin(double3 origin) {
    if (workplane) workplane->setOrigin(origin);
}

void PlaneElement::setWorkplane(Workplane const& plane) { workplane = std::make_shared<Workplane>(plane); }

void PlaneElement::generateVertexBuffers(bool) {
    std::lock_guard lock(drawable->mutex);
    drawable->geometry->clear();
    fillDrawable(drawable->geometry);
}

// Takes no lock itself; generateVertexBuffers holds the drawable's mutex around the call.
void PlaneElement::fillDrawable(std::shared_ptr<DrawableGeometry> const& into) const {
    if (!into || !workplane) return;
    auto const& configuration = Engine::shared().configuration;
    const double s = Formatter::convertLength(5.0, configuration.units.length, UnitLength::Meter);
    auto corner = [&](double u, double v) {
        // Subtracting half a side centres the square: with millimetres s is 0.005 and the corners
        // lie at ±0.0025.
        return simd::convert<float>((workplane->toWorld * double4(u - s / 2, v - s / 2, 0, 1)).xyz());
    };
    // The two triangles share a diagonal and the same id, so both halves identify this plane.
    into->append(MeshContourTriangle{corner(0, 0), corner(s, 0), corner(s, s), configuration.planeColor, zephanId});
    into->append(MeshContourTriangle{corner(s, s), corner(0, s), corner(0, 0), configuration.planeColor, zephanId});
}

}  // namespace zp
