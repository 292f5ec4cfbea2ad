// Building the id-to-runs tables of the mark index.
#include "app/view3d/markindex.h"

namespace view3d {

void MarkIndex::clear(Part part) {
    Table& table = tables[std::size_t(part)];
    table.runs.clear();
    table.byId.clear();
    table.byOwner.clear();
    table.sorted = true;
}

void MarkIndex::addRun(Table& table, MeshZephanId meshId, MarkRun run) {
    zp::ZephanId const id = meshId;
    if (id.isZero()) return;
    table.sorted = false;
    // A face split over two triangle batches stays one run where they touch.
    if (!table.runs.empty()) {
        Entry& last = table.runs.back();
        if (last.id == id && last.run.buffer == run.buffer && last.run.end == run.begin) {
            last.run.end = run.end;
            return;
        }
    }
    table.runs.push_back({id, zp::ZephanId::ownerElementId(id), run});
}

void MarkIndex::Table::sortOnce() const {
    if (sorted) return;
    sorted = true;
    byId.clear();
    byOwner.clear();
    byId.reserve(runs.size());
    for (uint32_t i = 0; i < runs.size(); ++i) {
        byId.push_back(i);
        if (!(runs[i].owner == runs[i].id)) byOwner.push_back(i);
    }
    // Stable, so that an id's runs keep their buffer order; the engine's order is often sorted already.
    auto sortBy = [this](std::vector<uint32_t>& order, zp::ZephanId Entry::*key) {
        const zp::ZephanIdOrder less;
        auto before = [&](uint32_t a, uint32_t b) { return less(runs[a].*key, runs[b].*key); };
        if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
    };
    sortBy(byId, &Entry::id);
    sortBy(byOwner, &Entry::owner);
}

}  // namespace view3d
