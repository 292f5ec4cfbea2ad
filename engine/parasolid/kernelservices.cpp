// The engine's kernel operations on the real kernel session.
#include "engine/parasolid/kernelservices.h"
#include "engine/localization.h"

#include "engine/base/scopeguard.h"
#include "engine/engine.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidfaceedits.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidpicking.h"
#include "engine/parasolid/parasolidrendering.h"
#include "kernel/pk.h"

namespace zp {

// The mark lives in the engine's one shared session, so the number can be given to gotoPmark on
// any KernelServices object.
int KernelServices::makePmark() { return Engine::shared().parasolid.makePmark(); }

std::unique_ptr<PmarkChanges> KernelServices::gotoPmark(int mark) { return Engine::shared().parasolid.gotoPmark(mark); }

// Tag 0 is ignored, so the 0 that getBodyFromFace gives for an unknown face can be passed on here.
// A refusal by the kernel is only logged; the caller gets no sign of it.
void KernelServices::deleteBody(int bodyTag) {
    if (bodyTag == 0) return;
    if (PK_ENTITY_delete(1, &bodyTag) != 0) parasolid::logError(__FILE__, __LINE__);
}

// An empty result means success, and an empty list counts as success without a kernel call. The
// body tag is unused because the faces alone are handed on.
std::optional<std::string> KernelServices::deleteFaces(int, std::vector<int> const& faceTags) {
    if (faceTags.empty()) return std::nullopt;
    if (!parasolid::deleteFaces(faceTags)) return std::string(Localization::textKey("Modelling operation impossible"));
    return std::nullopt;
}

int KernelServices::getBodyFromFace(int faceTag) {
    int body = 0;
    if (PK_FACE_ask_body(faceTag, &body) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return 0;
    }
    return body;
}

bool KernelServices::isFacePlanar(int faceTag) {
    int surf = 0, surfClass = 0;
    // The surface's class is asked only once the surface itself was found. A failure in either
    // query gives false, so false means not planar or not known.
    if (PK_FACE_ask_surf(faceTag, &surf) != 0 || PK_ENTITY_ask_class(surf, &surfClass) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return false;
    }
    return surfClass == pkx::cls::plane;
}

bool KernelServices::isEntityFacetOrMixed(int entityTag) { return parasolid::hasFacetGeometry(entityTag); }

void KernelServices::setBodyColorAttributes(int bodyTag, float3 const& rgb) {
    parasolid::setBodyColorAttributes(bodyTag, rgb);
}

float3 KernelServices::bodyColor(int bodyTag) { return parasolid::getBodyColorAttributes(bodyTag); }

void KernelServices::renderBody(int bodyTag, uint32_t elementId, DrawableGeometry& into, bool fine) {
    ParasolidRendering::shared().renderBody(bodyTag, elementId, into, fine);
}

void KernelServices::computeParasolidRotationCenter(std::vector<int32_t> const& bodyTags) {
    parasolid::updateCentreOfGravity(bodyTags);
}

std::optional<double3> KernelServices::nearestPointOnAllBodies(TouchEvent const& event, double factor) {
    return parasolid::nearestPointOnAllBodies(event, factor);
}

MeshFileSolids KernelServices::readMeshFileSolids(std::string const& path, UnitLength unit,
                                                  std::string const& temporaryFolder) {
    return ParasolidMeshImporter::readStlFileSolids(path, unit, temporaryFolder);
}

// The result has the type readMeshFileSolids takes as its unit, so a guess can be passed straight
// to it.
UnitLength KernelServices::guessUnitFromMeshFile(std::string const& path) {
    return ParasolidMeshImporter::guessUnitFromFile(path);
}

}  // namespace zp
