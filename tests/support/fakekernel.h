// A kernel for document tests: bodies are sets of face tags kept by body tag,
// marks are snapshots, going to a mark reports exact change lists, and chosen
// bodies refuse face deletion. Each face draws as one triangle.
#pragma once

#include "engine/parasolid/kernelservices.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zp::test {

class FakeKernel : public KernelServices {
public:
    struct Body {
        std::set<int> faces;
        float3 color{1, 1, 1};
        bool operator==(const Body&) const = default;
    };

    // A new body with faceCount faces tagged tag*100+1, tag*100+2, ...
    int addBody(int faceCount);
    bool hasBody(int tag) const { return bodies.contains(tag); }

    int makePmark() override;
    std::unique_ptr<PmarkChanges> gotoPmark(int mark) override;
    void deleteBody(int bodyTag) override { bodies.erase(bodyTag); }
    std::optional<std::string> deleteFaces(int bodyTag, std::vector<int> const& faceTags) override;
    int getBodyFromFace(int faceTag) override;
    bool isFacePlanar(int faceTag) override { return planarFaces.contains(faceTag); }
    void setBodyColorAttributes(int bodyTag, float3 const& rgb) override;
    float3 bodyColor(int bodyTag) override;
    void renderBody(int bodyTag, uint32_t elementId, DrawableGeometry& into, bool fine) override;
    void computeParasolidRotationCenter(std::vector<int32_t> const& bodyTags) override { centreRequests.push_back(bodyTags); }

    std::map<int, Body> bodies;
    std::set<int> refusingBodies;
    std::set<int> planarFaces;
    std::vector<std::vector<int32_t>> centreRequests;
    int renderCount = 0;

private:
    std::map<int, std::map<int, Body>> marks_;
    int nextTag_ = 1;
    int nextMark_ = 1;
};

}  // namespace zp::test
