// Building the id-to-runs tables of the mark index.
#include "app/view3d/markindex.h"

namespace view3d {

void MarkIndex::clear(Part part) {
    Table& table = tables[std::size_t(part)];
    table.byId.clear();
    table.byOwner.clear();
}

void MarkIndex::addRun(Table& table, MeshZephanId meshId, MarkRun run) {
    zp::ZephanId const id = meshId;
    if (id.isZero()) return;
    auto appendRun = [&](std::vector<MarkRun>& runs) {
        // A face split over two triangle batches stays one run where they touch.
        if (!runs.empty() && runs.back().buffer == run.buffer && runs.back().end == run.begin)
            runs.back().end = run.end;
        else
            runs.push_back(run);
    };
    appendRun(table.byId[id]);
    zp::ZephanId const owner = zp::ZephanId::ownerElementId(id);
    if (!(owner == id)) appendRun(table.byOwner[owner]);
}

}  // namespace view3d
