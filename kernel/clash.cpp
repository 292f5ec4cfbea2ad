// Clash test of tool bodies against a target: whether each tool touches, abuts,
// overlaps or lies inside the target, so callers pass only clashing tools to booleans.
#include "kernel/bodyops.h"
#include "kernel/call.h"
#include "kernel/clashtarget.h"

#include <vector>

using namespace mk;

namespace {

bool isSolid(const Record& body) { return body.bodyType == PK_BODY_type_solid_c; }

}  // namespace

int PK_TOPOL_clash(int target, int n_tools, const int* tools, const int* transfs, const pkx::ClashOptions*,
                   int* n_clashes, pkx::Clash** clashes) {
    if (n_clashes) *n_clashes = 0;
    if (clashes) *clashes = nullptr;
    return fenced("PK_TOPOL_clash", [&] {
        if (!n_clashes || !clashes) fail(pkx::err::bad_argument, "clashes", 7);
        if (transfs) fail(pkx::err::unsupported, "transfs", 4);
        RecordPtr body = liveBody(target, "target", 1);
        std::vector<RecordPtr> toolBodies = liveBodies(n_tools, tools, "tools", 3, target);
        if (!isSolid(*body)) fail(pkx::err::unsupported, "target", 1, target);
        std::vector<pkx::Clash> found;
        ClashTarget whole(*body->topo);
        for (size_t i = 0; i < toolBodies.size(); ++i) {
            if (!isSolid(*toolBodies[i])) fail(pkx::err::unsupported, "tools", 3, toolBodies[i]->tag);
            if (int type = whole.typeOf(toolBodies[i]->topo->shape))
                found.push_back(pkx::Clash{int(i), type});
        }
        OutArrays arrays;
        *clashes = arrays.add(found);
        *n_clashes = int(found.size());
        arrays.keep();
    });
}
