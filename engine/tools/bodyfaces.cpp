// Faces are matched to bodies by the kernel, not by the id's element number alone,
// so a stale id never reaches an edit of the wrong body.
#include "engine/tools/bodyfaces.h"

#include "engine/atomicdatabase.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/parasolid/kernelhold.h"
#include "engine/parasolid/parasolidelement.h"
#include "engine/parasolid/parasolidextrude.h"
#include "engine/parasolid/parasolidqueries.h"

#include <algorithm>

namespace zp {

// Sorts a selection of faces into one record per body and turns such records into a result the
// commit frame understands. The document lock is taken first and the kernel held inside it for the
// checks of face against body. Empty input or no database gives an empty list.
std::vector<BodyFaces> groupFacesByBody(std::vector<ZephanId> const& faces) {
    std::vector<BodyFaces> targets;
    auto& engine = Engine::shared();
    if (faces.empty() || !engine.database) return targets;
    engine.database->perform([&](std::shared_ptr<Database> const& document) {
        KernelHold hold;
        for (auto const& face : faces) {
            auto body = document->findParasolidElementById(face);
            if (!body || !parasolid::isFaceOfBody(int(face.topologyId), body->bodyTag)) continue;
            auto found = std::find_if(targets.begin(), targets.end(),
                                      [&](BodyFaces const& target) { return target.body == body; });
            // Faces 3 of body A, 8 of body B, then 5 and 3 of A give A with 3, 5 and B with 8; the
            // repeated face is left out.
            if (found == targets.end()) targets.push_back({body, {face}});
            else if (std::find(found->faces.begin(), found->faces.end(), face) == found->faces.end())
                found->faces.push_back(face);
        }
    });
    return targets;
}

// The error stays unset, so the commit frame reads the result as a success; an empty list makes it
// record nothing.
BooleanOperationResult bodiesOf(std::vector<BodyFaces> const& targets) {
    BooleanOperationResult result;
    for (auto const& target : targets) result.modifiedBodies.push_back(target.body);
    return result;
}

}  // namespace zp
