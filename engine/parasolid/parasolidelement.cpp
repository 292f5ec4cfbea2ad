#include "engine/parasolid/parasolidelement.h"

#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"

#include <mutex>

namespace zp {

std::string ParasolidBodyElement::baseElementName() const { return Localization::localized("Body"); }

ParasolidBodyElement::ParasolidBodyElement() : ParasolidBodyElement(0) {}

ParasolidBodyElement::ParasolidBodyElement(int tag) : bodyTag(tag) { zephanId.type = uint8_t(ZephanId::Type::Body); }

void ParasolidBodyElement::generateVertexBuffers(bool fine) {
    std::lock_guard lock(drawable->mutex);
    drawable->geometry->clear();
    if (bodyTag != 0) Engine::shared().kernel->renderBody(bodyTag, *drawable->geometry, fine);
}

float3 ParasolidBodyElement::color() const { return Engine::shared().kernel->bodyColor(bodyTag); }

void ParasolidBodyElement::setColor(float3 const& rgb) { Engine::shared().kernel->setBodyColorAttributes(bodyTag, rgb); }

std::optional<std::string> ParasolidBodyElement::deleteFaces(std::vector<ZephanId> const& faces) {
    if (faces.empty()) return std::nullopt;
    std::vector<int> tags;
    tags.reserve(faces.size());
    for (auto const& f : faces) tags.push_back(int(f.topologyId));
    // The kernel layer answers with an English key; the user reads it in their language.
    auto refusal = Engine::shared().kernel->deleteFaces(bodyTag, tags);
    if (refusal) return Localization::localized(*refusal);
    return std::nullopt;
}

}  // namespace zp
