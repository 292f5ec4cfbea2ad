// The delete key of every tool: the selected elements, sketch curves and faces go,
// each kind through its own undoable command.
#pragma once

#include "engine/zephanid.h"

#include <memory>
#include <vector>

namespace zp {

// The selection's ids split by what deleting them means.
struct DeletionLists {
    std::vector<ZephanId> elements;  // bodies, sketches, planes, meshes, mesh facets
    std::vector<ZephanId> curves;    // sketch curves and contours
    std::vector<ZephanId> faces;
};

DeletionLists splitForDeletion(std::vector<ZephanId> const& ids);

// Clears the error line and deletes what the engine's selection names.
void deleteSelectedEntities();

}  // namespace zp
