/*
 * Ties an element to a kernel body through its integer tag, which the methods hand to kernel
 * calls; the name is also kept in a cache beside it. Saving turns the body into a binary blob and
 * then base64 text, and loading takes the same path back to a new element. Deletion runs inside
 * the database's perform call, kernel body first and document entry second. The geometric queries
 * share two helpers, one for the middle of an edge and one for a face normal at a point, and
 * answer with an empty optional when a step fails.
 */
#include "engine/parasolid/parasolidelement.h"

#include "engine/atomicdatabase.h"
#include "engine/base/log.h"
#include "engine/base/scopeguard.h"
#include "engine/base64.h"
#include "engine/engine.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/parasolidattributes.h"
#include "engine/parasolid/parasolidlog.h"
#include "engine/parasolid/parasolidnames.h"
#include "engine/parasolid/parasolidqueries.h"
#include "engine/parasolid/transformation.h"
#include "kernel/pk.h"

#include <fmt/format.h>

#include <cstdio>
#include <mutex>

namespace zp {

namespace {

// Tag 0 is turned away before the kernel is asked, and a failed query counts as not live.
bool isLiveEntity(int tag) {
    bool live = false;
    return tag != 0 && PK_ENTITY_is(tag, &live) == 0 && live;
}

}  // namespace

std::string ParasolidBodyElement::baseElementName() const { return Localization::localized("Body"); }

ParasolidBodyElement::ParasolidBodyElement() : ParasolidBodyElement(0) {}

ParasolidBodyElement::ParasolidBodyElement(int tag) : bodyTag(tag) { zephanId.type = uint8_t(ZephanId::Type::Body); }

std::string ParasolidBodyElement::name() const {
    // The optional tells "not read yet" from "read and empty", so an unnamed body is looked up
    // once. Tag 0 caches an empty name without a kernel call.
    if (!cachedName) cachedName = bodyTag == 0 ? std::string() : parasolid::entityName(bodyTag);
    return *cachedName;
}

void ParasolidBodyElement::setName(std::string const& newName) {
    parasolid::setEntityName(bodyTag, newName);
    // The cache holds the new name from here on; restoreNameInKernel later compares the kernel's
    // name with it.
    cachedName = newName;
}

void ParasolidBodyElement::restoreNameInKernel() {
    // Without a cached name this element has neither read nor set one, so there is nothing to put
    // back.
    if (!cachedName || !isLiveEntity(bodyTag)) return;
    if (parasolid::entityName(bodyTag) != *cachedName) parasolid::setEntityName(bodyTag, *cachedName);
}

void ParasolidBodyElement::generateVertexBuffers(bool fine) {
    // The lock spans clearing, rendering and fitting, so code that takes the same mutex does not
    // meet half-filled geometry. Tag 0 leaves the geometry empty.
    std::lock_guard lock(drawable->mutex);
    drawable->geometry->clear();
    if (bodyTag != 0) Engine::shared().kernel->renderBody(bodyTag, zephanId.elementId, *drawable->geometry, fine);
    drawable->geometry->fitStorage();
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
        ::zp::logLine(::zp::LogLayer::kernel, fmt::format("parasolid save error {}", code));
        return {};
    }
    ScopeGuard release([&] { PK_MEMORY_block_f(&blocks); });
    std::string bytes;
    // The blob arrives as a linked chain of blocks. They are joined before encoding, because
    // base64 made block by block could put padding in the middle of the text.
    for (const pkx::MemoryBlock* b = blocks; b; b = b->next) bytes.append(b->bytes, size_t(b->n_bytes));
    return base64Encode(bytes.data(), bytes.size());
}

std::shared_ptr<ParasolidBodyElement> ParasolidBodyElement::makeFromTransmitString(std::string const& text) {
    const std::string bytes = base64Decode(text.data(), text.size());
    pkx::MemoryBlock block;
    // The block only points into the decoded string, so that string must outlive the receive call.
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
    // The colour read from the source is written on the copy, and the name attributes come off it
    // before the element exists, so its first name() call reads an unnamed body.
    parasolid::setBodyColorAttributes(copy, colour);
    parasolid::deleteEntityNames(copy);
    return std::make_shared<ParasolidBodyElement>(copy);
}

void ParasolidBodyElement::deleteBody(std::shared_ptr<ParasolidBodyElement> const& element) {
    if (!element) return;
    Engine::shared().database->perform([&](std::shared_ptr<Database> const& document) {
        // The test sits inside the callback, next to the deletion it guards. The document entry
        // goes last: if the kernel refuses, the entry stays with its body.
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
            // An element listed twice is deleted once, since its tag is no longer live on the
            // second visit.
            if (!element || !isLiveEntity(element->bodyTag)) continue;
            if (PK_ENTITY_delete(1, &element->bodyTag) != 0) {
                parasolid::logError(__FILE__, __LINE__);
                // This leaves the callback; elements handled earlier in the list stay deleted and
                // erased.
                return;
            }
            document->erase(std::static_pointer_cast<Element>(element));
        }
    });
}

bool ParasolidBodyElement::transform(double4x4 const& matrix) {
    int transf = parasolid::createTransf(matrix);
    if (transf == 0) return false;
    // The transform is a kernel entity of its own, needed just for this call, so it is deleted on
    // success and failure alike.
    ScopeGuard remove([&] { PK_ENTITY_delete(1, &transf); });
    pkx::BodyTransformOptions options;
    if (PK_BODY_transform_2(bodyTag, transf, 1e-8, &options) == 0) return true;
    parasolid::logError(__FILE__, __LINE__);
    return false;
}

namespace {

double3 vec(const double v[3]) { return {v[0], v[1], v[2]}; }

// The edge's curve evaluated at the middle of its interval: position and tangent.
std::optional<std::pair<double3, double3>> edgeMiddle(int edge) {
    int curve = 0, curveClass = 0;
    double ends[2][3];
    PK_INTERVAL_s interval{{0, 0}};
    bool sense = true;
    if (PK_EDGE_ask_geometry(edge, true, &curve, &curveClass, ends, &interval, &sense) != 0 || curve == 0)
        return std::nullopt;
    double out[2][3];
    // The middle is taken in the curve's parameter, which need not be half the length: an interval
    // of 0 to 4 is evaluated at 2. One derivative is asked for, so row 0 is the position and row 1
    // the tangent, not normalised and in the curve's own direction.
    if (PK_CURVE_eval(curve, (interval.value[0] + interval.value[1]) / 2, 1, out) != 0) return std::nullopt;
    return std::pair{vec(out[0]), vec(out[1])};
}

// The surface normal at a point of the face, turned by the face's orientation when asked.
std::optional<double3> normalAt(int face, double3 point, bool oriented) {
    int surf = 0;
    bool orientation = true;
    if (PK_FACE_ask_oriented_surf(face, &surf, &orientation) != 0 || surf == 0) return std::nullopt;
    const double p[3] = {point.x, point.y, point.z};
    double uv[2], position[1][3], normal[3];
    if (PK_SURF_parameterise_vector(surf, p, uv) != 0) return std::nullopt;
    if (PK_SURF_eval_with_normal(surf, uv[0], uv[1], 0, 0, false, position, normal) != 0) return std::nullopt;
    const double3 n = vec(normal);
    // With a surface normal of (0, 0, 1) on a face of reversed orientation, the oriented answer is
    // (0, 0, -1) and the plain one stays (0, 0, 1).
    return oriented && !orientation ? -n : n;
}

}  // namespace

std::optional<std::pair<double3, double3>> ParasolidBodyElement::faceInteriorPointAndNormal(int face) const {
    return parasolid::faceInteriorPointAndNormal(face);
}

std::optional<std::pair<double3, double3>> ParasolidBodyElement::edgeMidpointAndMeanNormal(int edge) const {
    int n = 0;
    int* faces = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(faces); });
    // A mean needs two faces, so an edge with fewer, such as the rim of a sheet, has no answer.
    if (PK_EDGE_ask_faces(edge, &n, &faces) != 0 || n < 2) return std::nullopt;
    const int first = faces[0], second = faces[1];
    auto middle = edgeMiddle(edge);
    if (!middle) return std::nullopt;
    auto nA = normalAt(first, middle->first, true);
    auto nB = normalAt(second, middle->first, true);
    if (!nA || !nB) return std::nullopt;
    double3 direction;
    // Exactly opposite normals would add up to zero, which cannot be normalised. For (0, 0, 1) and
    // (0, 0, -1) the cross product with the x axis gives (0, 1, 0).
    if (dot(normalize(*nA), normalize(*nB)) < -0.9999999999999998) {
        // Opposite faces: any direction perpendicular to the first normal.
        direction = cross(*nA, double3{1, 0, 0});
        // A first normal along x makes the cross product above vanish; with the y axis, (1, 0, 0)
        // gives (0, 0, 1).
        if (length(direction) < 2.220446049250313e-16) direction = cross(*nA, double3{0, 1, 0});
    } else {
        direction = *nA + *nB;
    }
    return std::pair{middle->first, normalize(direction)};
}

std::optional<std::pair<double3, double3>>
ParasolidBodyElement::computePointAndVectorParallelToFaceOnAGenericeFaceEdge(int face) const {
    if (!parasolid::faceInteriorPointAndNormal(face)) return std::nullopt;
    int n = 0;
    int* edges = nullptr;
    ScopeGuard release([&] { PK_MEMORY_free(edges); });
    if (PK_FACE_ask_edges(face, &n, &edges) != 0) {
        parasolid::logError(__FILE__, __LINE__);
        return std::nullopt;
    }
    if (n == 0) return std::nullopt;
    auto middle = edgeMiddle(edges[0]);
    if (!middle) return std::nullopt;
    auto normal = normalAt(face, middle->first, false);
    if (!normal) return std::nullopt;
    // Perpendicular to both the normal and the edge: normal (0, 0, 1) and tangent (1, 0, 0) give
    // (0, 1, 0). The sign follows the surface and the curve, so the vector may point into the face
    // or away from it.
    const double3 across = cross(*normal, middle->second);
    // Written as a negated comparison so that a NaN length is refused along with zero.
    if (!(length(across) > 0)) return std::nullopt;
    return std::pair{middle->first, normalize(across)};
}

std::optional<std::string> ParasolidBodyElement::deleteFaces(std::vector<ZephanId> const& faces) {
    if (faces.empty()) return std::nullopt;
    std::vector<int> tags;
    tags.reserve(faces.size());
    // The topology ids are used directly as kernel face tags.
    for (auto const& f : faces) tags.push_back(int(f.topologyId));
    // The kernel layer answers with an English key; the user reads it in their language.
    auto refusal = Engine::shared().kernel->deleteFaces(bodyTag, tags);
    if (refusal) return Localization::localized(*refusal);
    return std::nullopt;
}

}  // namespace zp
