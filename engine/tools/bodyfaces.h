// Selected faces grouped by the body that owns them, the input of the tools that
// edit faces of several bodies at once (delete, hollow, move).
#pragma once

#include "engine/zephanid.h"

#include <memory>
#include <vector>

namespace zp {

class ParasolidBodyElement;

struct BodyFaces {
    std::shared_ptr<ParasolidBodyElement> body;
    std::vector<ZephanId> faces;  // in selection order
};

// One record per body, bodies in the order of their first face; a face whose element
// is no body, or that the body does not hold, is skipped. Takes the document lock.
std::vector<BodyFaces> groupFacesByBody(std::vector<ZephanId> const& faces);

// The bodies of the records, as a result the commit frame draws and records.
struct BooleanOperationResult;
BooleanOperationResult bodiesOf(std::vector<BodyFaces> const& targets);

}  // namespace zp
