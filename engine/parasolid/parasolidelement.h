// The element of one kernel body: it refers to the body by tag and reaches the
// body through the engine's kernel services. Name and colour live in kernel
// attributes of the body, so they travel with its transmit data.
#pragma once

#include "engine/base/simd.h"
#include "engine/element.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zp {

class ParasolidBodyElement : public Element {
public:
    // No body (tag 0); hidden like every new element.
    ParasolidBodyElement();
    explicit ParasolidBodyElement(int bodyTag);

    // The body's name attribute, read once and cached.
    std::string name() const override;
    void setName(std::string const& newName) override;
    void generateVertexBuffers(bool fine) override;
    std::string baseElementName() const override;
    float3 color() const override;
    void setColor(float3 const& rgb) override;

    // Writes the element's name back into the body's name attribute when the kernel
    // holds another one (after going to an earlier mark); nothing when they agree.
    void restoreNameInKernel();

    // The tag is not 0 and names a live kernel entity.
    bool hasValidBody() const;

    // Base64 text of the body's transmit blob; empty when the kernel refuses.
    std::string transmitToString() const;
    // A new element for the received body; empty when the blob holds no part.
    // Malformed base64 throws the decoder's exception.
    static std::shared_ptr<ParasolidBodyElement> makeFromTransmitString(std::string const& text);

    // An element owning a kernel copy of the body: same colour, no name.
    static std::shared_ptr<ParasolidBodyElement> makeCopyOfBody(int bodyTag);
    // Deletes the kernel body and removes the element from the document; takes the document lock.
    static void deleteBody(std::shared_ptr<ParasolidBodyElement> const& element);
    // The same in order; a dead body is skipped, the first kernel refusal ends the walk.
    static void deleteBodies(std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>> const& elements);

    // Moves the body in place by the matrix (translation in metres). A matrix the
    // kernel refuses (not a similarity, not finite) is logged and changes nothing.
    void transform(double4x4 const& matrix);

    // Points and directions that place manipulators, in metres.
    // The midpoint of an edge between two faces and the mean of their outward normals.
    std::optional<std::pair<double3, double3>> edgeMidpointAndMeanNormal(int edge) const;
    // A point on the face's first edge and a direction in the face, across that edge.
    std::optional<std::pair<double3, double3>> computePointAndVectorParallelToFaceOnAGenericeFaceEdge(int face) const;
    std::optional<std::pair<double3, double3>> faceInteriorPointAndNormal(int face) const;

    // Deletes the faces named by their topology ids; the refusal message, if any.
    std::optional<std::string> deleteFaces(std::vector<ZephanId> const& faces);

    int bodyTag = 0;

private:
    mutable std::optional<std::string> cachedName;
};

}  // namespace zp
