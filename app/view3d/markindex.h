// Where each element id lies in the markable vertex buffers: runs of
// consecutive vertices with one id, looked up by the id itself and by the
// element that owns it, so a hover change touches only the vertices it names.
#pragma once

#include "app/view3d/gpurecords.h"
#include "engine/zephanid.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace view3d {

// The buffers that carry hover and selection marks.
enum class MarkedBuffer : uint8_t { Triangles, Polylines, WorkplanePolylines, Contours };

struct MarkRun {
    MarkedBuffer buffer;
    uint32_t begin;
    uint32_t end;
};

class MarkIndex {
public:
    // Runs are kept per part, so a temporary update re-indexes only its tail.
    enum class Part : uint8_t { Permanent, Temporary, Workplane };

    void clear(Part part);

    // Indexes vertices [from, to) of a buffer under part.
    template <class Vertex>
    void add(Part part, MarkedBuffer buffer, std::vector<Vertex> const& mesh, std::size_t from, std::size_t to) {
        Table& table = tables[std::size_t(part)];
        std::size_t runStart = from;
        for (std::size_t i = from + 1; i <= to; ++i) {
            if (i < to && mesh[i].meshZephanId == mesh[runStart].meshZephanId) continue;
            addRun(table, mesh[runStart].meshZephanId, {buffer, uint32_t(runStart), uint32_t(i)});
            runStart = i;
        }
    }

    // Indexes face runs [from, to) of a buffer under part.
    void add(Part part, MarkedBuffer buffer, std::vector<FaceRun> const& faces, std::size_t from, std::size_t to) {
        Table& table = tables[std::size_t(part)];
        for (std::size_t i = from; i < to; ++i) addRun(table, faces[i].id, {buffer, faces[i].begin, faces[i].end});
    }

    // Calls f(run) for every run whose vertices a listed id marks: the id itself,
    // or, for an id with topology 0, every id that element owns. The zero id marks nothing.
    template <class F> void forEachRun(zp::ZephanId listed, F&& f) const {
        if (listed.isZero()) return;
        for (Table const& table : tables) {
            table.sortOnce();
            table.forEachOf(table.byId, &Entry::id, listed, f);
            if (listed.topologyId == 0) table.forEachOf(table.byOwner, &Entry::owner, listed, f);
        }
    }

private:
    struct Entry {
        zp::ZephanId id;
        zp::ZephanId owner;
        MarkRun run;
    };
    // The runs in buffer order, appended without a lookup: a full push indexes each of
    // its many ids at the cost of a copy. The lookups sort positions once, when first asked.
    struct Table {
        std::vector<Entry> runs;
        mutable std::vector<uint32_t> byId, byOwner;  // byOwner: only ids whose owner differs
        mutable bool sorted = true;

        void sortOnce() const;
        template <class F>
        void forEachOf(std::vector<uint32_t> const& order, zp::ZephanId Entry::*key, zp::ZephanId listed, F& f) const {
            const zp::ZephanIdOrder less;
            auto first = std::lower_bound(order.begin(), order.end(), listed,
                                          [&](uint32_t at, zp::ZephanId id) { return less(runs[at].*key, id); });
            for (; first != order.end() && runs[*first].*key == listed; ++first) f(runs[*first].run);
        }
    };
    static void addRun(Table& table, MeshZephanId id, MarkRun run);

    std::array<Table, 3> tables;
};

}  // namespace view3d
