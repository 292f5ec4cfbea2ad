#include "engine/pendingwrites.h"

#include <utility>

namespace zp {

void PendingWrites::supersede(std::vector<std::size_t>& at) {
    for (std::size_t i : at) entries[i].superseded = true;
    live -= at.size();
    at.clear();
}

void PendingWrites::push(PendingWrite change) {
    const bool property = change.kind == PendingWrite::Kind::Property;
    auto& at = (property ? properties : rows)[change.key];
    // A visibility change adds to the row as it stands; a whole row or a removal replaces it.
    if (property || change.kind != PendingWrite::Kind::Visibility) supersede(at);
    at.push_back(entries.size());
    entries.push_back(Entry{std::move(change)});
    ++live;
    // Dropped entries are only marked: they go once they outnumber the wanted ones.
    if (entries.size() > 64 && entries.size() > 2 * live) compact();
}

void PendingWrites::compact() {
    std::vector<Entry> kept;
    kept.reserve(live);
    rows.clear();
    properties.clear();
    for (Entry& entry : entries) {
        if (entry.superseded) continue;
        const bool property = entry.write.kind == PendingWrite::Kind::Property;
        (property ? properties : rows)[entry.write.key].push_back(kept.size());
        kept.push_back(std::move(entry));
    }
    entries = std::move(kept);
}

void PendingWrites::clear() {
    entries.clear();
    rows.clear();
    properties.clear();
    live = 0;
}

PendingWrite const* PendingWrites::first() const {
    for (Entry const& entry : entries)
        if (!entry.superseded) return &entry.write;
    return nullptr;
}

}  // namespace zp
