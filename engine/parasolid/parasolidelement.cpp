#include "engine/parasolid/parasolidelement.h"

#include "engine/atomicdatabase.h"
#include "engine/base/scopeguard.h"
#include "engine/base64.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidnames.h"
#include "engine/parasolid/transformation.h"
#include "kernel/pk.h"

#include <cstdio>
#include <mutex>

namespace zp {

namespace {

bool isLiveEntity(int tag) {
    bool live = false;
    return tag != 0 && PK_ENTITY_is(tag, &live) == 0 && live;
}

}  // namespace

std::string ParasolidBodyElement::baseElementName() const { return Localization::localized("Body"); }

ParasolidBodyElement::ParasolidBodyElement() : ParasolidBodyElement(0) {}

ParasolidBodyElement::ParasolidBodyElement(int tag) : bodyTag(tag) { zephanId.type = uint8_t(ZephanId::Type::Body); }

std::string ParasolidBodyElement::name() const {
    if (!cachedName) cachedName = bodyTag == 0 ? std::string() : parasolid::entityName(bodyTag);
    return *cachedName;
}

void ParasolidBodyElement::setName(std::string const& newName) {
    parasolid::setEntityName(bodyTag, newName);
    cachedName = newName;
}

void ParasolidBodyElement::generateVertexBuffers(bool fine) {
    std::lock_guard lock(drawable->mutex);
    drawable->geometry->clear();
    if (bodyTag != 0) Engine::shared().kernel->renderBody(bodyTag, zephanId.elementId, *drawable->geometry, fine);
}

float3 ParasolidBodyElement::color() const { return Engine::shared().kernel->bodyColor(bodyTag); }

void ParasolidBodyElement::setColor(float3 const& rgb) { Engine::shared().kernel->setBodyColorAttributes(bodyTag, rgb); }

bool ParasolidBodyElement::hasValidBody() const { return isLiveEntity(bodyTag); }

std::string ParasolidBodyElement::transmitToString() const {
    pkx::TransmitOptions options;
    options.format = pkx::token::transmit_binary;
    pkx::MemoryBlock* blocks = nullptr;
    const int code = PK_PART_transmit_b(1, &bodyTag, &options, &blocks);
    if (code != 0) {
        std::printf("parasolid save error %d\n", code);
        std::fflush(stdout);
        return {};
    }
    ScopeGuard release([&] { PK_MEMORY_block_f(&blocks); });
    std::string bytes;
    for (const pkx::MemoryBlock* b = blocks; b; b = b->next) bytes.append(b->bytes, size_t(b->n_bytes));
    return base64Encode(bytes.data(), bytes.size());
}

std::shared_ptr<ParasolidBodyElement> ParasolidBodyElement::makeFromTransmitString(std::string const& text) {
    const std::string bytes = base64Decode(text.data(), text.size());
    pkx::MemoryBlock block;
    block.bytes = bytes.data();
    block.n_bytes = int64_t(bytes.size());
    pkx::ReceiveOptions options;
    options.format = pkx::token::transmit_binary;
    int n = 0;
    int* parts = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(parts); });
    if (PK_PART_receive_b(&block, &options, &n, &parts) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return nullptr;
    }
    if (n < 1) return nullptr;
    return std::make_shared<ParasolidBodyElement>(parts[0]);
}

std::shared_ptr<ParasolidBodyElement> ParasolidBodyElement::makeCopyOfBody(int bodyTag) {
    const float3 colour = parasolid::getBodyColorAttributes(bodyTag);
    int copy = 0;
    if (PK_ENTITY_copy(bodyTag, &copy) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return nullptr;
    }
    parasolid::setBodyColorAttributes(copy, colour);
    parasolid::deleteEntityNames(copy);
    return std::make_shared<ParasolidBodyElement>(copy);
}

void ParasolidBodyElement::deleteBody(std::shared_ptr<ParasolidBodyElement> const& element) {
    if (!element) return;
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) {
        if (!isLiveEntity(element->bodyTag)) return;
        if (PK_ENTITY_delete(1, &element->bodyTag) != 0) {
            parasolid::logError(__FILE__, __LINE__);
            return;
        }
        document->erase(element->zephanId);
    });
}

void ParasolidBodyElement::deleteBodies(
    std::shared_ptr<std::vector<std::shared_ptr<ParasolidBodyElement>>> const& elements) {
    if (!elements) return;
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) {
        for (auto const& element : *elements) {
            if (!element || !isLiveEntity(element->bodyTag)) continue;
            if (PK_ENTITY_delete(1, &element->bodyTag) != 0) {
                parasolid::logError(__FILE__, __LINE__);
                return;
            }
            document->erase(std::static_pointer_cast<Element>(element));
        }
    });
}

void ParasolidBodyElement::transform(double4x4 const& matrix) {
    int transf = parasolid::createTransf(matrix);
    if (transf == 0) return;
    ScopeGuard remove([&] { PK_ENTITY_delete(1, &transf); });
    pkx::BodyTransformOptions options;
    if (PK_BODY_transform_2(bodyTag, transf, 1e-8, &options) != 0) parasolid::logError(__FILE__, __LINE__);
}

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
