/*
 * Models the kernel in memory, with one map of bodies as the shared state. The edits change that
 * map in place, makePmark copies it whole, and gotoPmark compares it with a stored copy before
 * putting the copy back. Colours and faces therefore return together.
 */
#include "tests/support/fakekernel.h"

#include "engine/drawablegeometry.h"

namespace zp::test {

// Body 3 with two faces gets faces 301 and 302. Above 100 faces the tags run into the next body's:
// face 101 of body 1 would be 201. Going back to a mark does not rewind nextTag_, so body tags are
// not reused.
int FakeKernel::addBody(int faceCount) {
    const int tag = nextTag_++;
    Body body;
    for (int i = 1; i <= faceCount; ++i) body.faces.insert(tag * 100 + i);
    bodies[tag] = body;
    return tag;
}

int FakeKernel::makePmark() {
    const int mark = nextMark_++;
    marks_[mark] = bodies;
    return mark;
}

std::unique_ptr<PmarkChanges> FakeKernel::gotoPmark(int mark) {
    auto changes = std::make_unique<PmarkChanges>();
    auto it = marks_.find(mark);
    // An unknown mark changes nothing and gives empty lists.
    if (it == marks_.end()) return changes;
    auto const& target = it->second;
    for (auto const& [tag, body] : bodies)
        if (!target.contains(tag)) changes->deletedBodies.push_back(tag);
    for (auto const& [tag, body] : target) {
        auto now = bodies.find(tag);
        if (now == bodies.end()) {
            changes->createdBodies.push_back(tag);
            // A body that comes back is listed as created and as modified too.
            changes->modifiedBodies.push_back(tag);
        } else if (!(now->second == body)) {
            changes->modifiedBodies.push_back(tag);
        }
    }
    // Must follow both loops, which need the state being left. The mark itself is kept and can be
    // visited again.
    bodies = target;
    return changes;
}

std::optional<std::string> FakeKernel::deleteFaces(int bodyTag, std::vector<int> const& faceTags) {
    auto it = bodies.find(bodyTag);
    // A returned string means refusal, with the body untouched; nullopt means success.
    if (it == bodies.end() || refusingBodies.contains(bodyTag)) return std::string("Modelling operation impossible");
    for (int face : faceTags) it->second.faces.erase(face);
    return std::nullopt;
}

int FakeKernel::getBodyFromFace(int faceTag) {
    for (auto const& [tag, body] : bodies)
        if (body.faces.contains(faceTag)) return tag;
    // Tags start at 1, so 0 can mean no body.
    return 0;
}

void FakeKernel::setBodyColorAttributes(int bodyTag, float3 const& rgb) {
    if (auto it = bodies.find(bodyTag); it != bodies.end()) it->second.color = rgb;
}

float3 FakeKernel::bodyColor(int bodyTag) {
    auto it = bodies.find(bodyTag);
    return it == bodies.end() ? float3{1, 1, 1} : it->second.color;
}

void FakeKernel::renderBody(int bodyTag, uint32_t, DrawableGeometry& into, bool) {
    ++renderCount;
    auto it = bodies.find(bodyTag);
    if (it == bodies.end()) return;
    const float3 n{0, 0, 1};
    const float4 c(it->second.color, 1.0f);
    for (int face : it->second.faces) {
        // Face f of body b: a unit triangle at x = b, z = f % 100, facing +z.
        const float x = float(bodyTag), z = float(face % 100);
        into.append(MeshElementTriangle{{x, 0, z}, n, {x + 1, 0, z}, n, {x, 1, z}, n, c,
                                        ZephanId(ZephanId::Type::Face, 0, uint32_t(face))});
    }
}

}  // namespace zp::test
