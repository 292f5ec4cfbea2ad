// The element of one kernel body: it refers to the body by tag and reaches the
// body through the engine's kernel services.
#pragma once

#include "engine/element.h"

#include <optional>
#include <string>
#include <vector>

namespace zp {

class ParasolidBodyElement : public Element {
public:
    // No body (tag 0); hidden like every new element.
    ParasolidBodyElement();
    explicit ParasolidBodyElement(int bodyTag);

    void generateVertexBuffers(bool fine) override;
    std::string baseElementName() const override;
    float3 color() const override;
    void setColor(float3 const& rgb) override;

    // Deletes the faces named by their topology ids; the refusal message, if any.
    std::optional<std::string> deleteFaces(std::vector<ZephanId> const& faces);

    int bodyTag = 0;
};

}  // namespace zp
