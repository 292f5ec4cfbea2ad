// The kernel operations the document and the element commands use, behind one
// replaceable object: marks and change lists go to the engine's session, body
// questions and changes to the kernel. Tests install their own kernel here.
#pragma once

#include "engine/base/simd.h"
#include "engine/basetriangle.h"
#include "engine/parasolid/parasolid.h"
#include "engine/parasolid/parasolidmeshimporter.h"
#include "engine/touchevent.h"
#include "engine/units.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zp {

class DrawableGeometry;

class KernelServices {
public:
    virtual ~KernelServices() = default;

    virtual int makePmark();
    virtual std::unique_ptr<PmarkChanges> gotoPmark(int mark);

    // Deletes a body; going back to an earlier mark brings it back with the same tag.
    virtual void deleteBody(int bodyTag);
    // Removes faces from a body; a text when the kernel refuses.
    virtual std::optional<std::string> deleteFaces(int bodyTag, std::vector<int> const& faceTags);
    // The body owning a face; 0 when unknown.
    virtual int getBodyFromFace(int faceTag);
    virtual bool isFacePlanar(int faceTag);
    virtual bool isEntityFacetOrMixed(int entityTag);

    virtual void setBodyColorAttributes(int bodyTag, float3 const& rgb);
    virtual float3 bodyColor(int bodyTag);
    // Tessellates a body into a drawable whose lock the caller holds; ids carry elementId.
    virtual void renderBody(int bodyTag, uint32_t elementId, DrawableGeometry& into, bool fine);

    // Sets the engine's centre of the given bodies (cleared for none).
    virtual void computeParasolidRotationCenter(std::vector<int32_t> const& bodyTags);
    virtual std::optional<double3> nearestPointOnAllBodies(TouchEvent const& event, double factor);

    // The triangles of each repaired piece of an STL file, in metres and file order.
    virtual MeshFileSolids readMeshFileSolids(std::string const& path, UnitLength unit,
                                              std::string const& temporaryFolder);
    // The unit a mesh file's coordinates were most likely written in.
    virtual UnitLength guessUnitFromMeshFile(std::string const& path);
};

}  // namespace zp
