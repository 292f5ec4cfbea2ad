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

struct AtomicDrawableGeometry;
struct ContourAndWorkplanes;
struct ContourElementsAndWorkplane;
struct SplitBodyResult;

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
    // kernel refuses (not a similarity, not finite) is logged, changes nothing and
    // gives false; a caller that goes on as if it moved leaves the model out of step.
    [[nodiscard]] bool transform(double4x4 const& matrix);

    // Points and directions that place manipulators, in metres.
    // The midpoint of an edge between two faces and the mean of their outward normals.
    std::optional<std::pair<double3, double3>> edgeMidpointAndMeanNormal(int edge) const;
    // A point on the face's first edge and a direction in the face, across that edge.
    std::optional<std::pair<double3, double3>> computePointAndVectorParallelToFaceOnAGenericeFaceEdge(int face) const;
    std::optional<std::pair<double3, double3>> faceInteriorPointAndNormal(int face) const;

    // Deletes the faces named by their topology ids; the refusal message, if any.
    std::optional<std::string> deleteFaces(std::vector<ZephanId> const& faces);

    // Edits of the body. Each answers a localised text when the kernel refuses, nothing
    // when done or when there was nothing to do; a refused edit may leave the body part
    // way, so callers go back to their mark. The caller holds the document lock.
    // A shell with the wall thickness (positive keeps the outer shape), the faces left open.
    std::optional<std::string> hollowBody(std::vector<ZephanId> const& openFaces, double thickness);
    // Rounds (or bevels) the edges by the size; with the tangent-chain flag the edges that
    // continue them smoothly too. Corners where blends meet are always blended.
    std::optional<std::string> blendOrChamferBody(std::vector<ZephanId> const& edges, bool chamfer, double size,
                                                  bool corners, bool tangentChain);
    // New radius of the blend faces; a radius below 1e-8 m removes them.
    std::optional<std::string> editBlends(std::vector<ZephanId> const& faces, double radius);
    // Vertices where three or more of the edges meet, in order of discovery.
    static std::vector<int> cornerVertices(std::vector<int> const& edges);
    // Turns the faces by the angle about the first reference (an edge or a planar face),
    // measured from the direction; angles below 1e-11 do nothing.
    std::optional<std::string> faceTaper(std::vector<ZephanId> const& faces, std::vector<ZephanId> const& references,
                                         double3 direction, double angle);
    // A face with smooth neighbours moves with them along the direction; otherwise the
    // faces are offset along their normals.
    std::optional<std::string> offsetFaces(std::vector<ZephanId> const& faces, double3 direction, double distance);
    std::optional<std::string> offsetFacesAlong(std::shared_ptr<std::vector<int>> const& faces, double3 direction,
                                                double distance);
    std::optional<std::string> offsetFacesNormal(std::shared_ptr<std::vector<int>> const& faces, double distance);
    void deleteRedundantTopology();

    // A new solid through two profiles; takes the document lock. The guides are drawn
    // into the drawable. Nothing for other than two contours.
    static std::optional<std::string> createLoftedBody(std::shared_ptr<ContourAndWorkplanes> const& input,
                                                       std::shared_ptr<AtomicDrawableGeometry> const& drawable);
    // A new solid per sweep of the profiles along the path; takes the document lock.
    // Nothing without a profile or a path.
    static std::optional<std::string> createSweptBody(std::shared_ptr<ContourElementsAndWorkplane> const& input,
                                                      std::shared_ptr<AtomicDrawableGeometry> const& drawable);
    static void drawProfileArrow(double3 point, double3 direction, std::shared_ptr<AtomicDrawableGeometry> const& drawable);
    static void drawProfileLink(double3 from, double3 to, std::shared_ptr<AtomicDrawableGeometry> const& drawable);
    // Cuts the body in two by the sheet's body; takes the document lock.
    static SplitBodyResult splitBodyWithSheet(std::shared_ptr<ParasolidBodyElement> const& body,
                                              std::shared_ptr<ParasolidBodyElement> const& sheet);

    int bodyTag = 0;

private:
    mutable std::optional<std::string> cachedName;
};

}  // namespace zp
