// Mesh entities: built from the program's facet blocks, repaired into connected,
// consistently oriented pieces, and read back facet by facet.
#include "kernel/bodytopology.h"
#include "kernel/call.h"
#include "kernel/conversions.h"
#include "kernel/exchangerecords.h"
#include "kernel/meshtopology.h"
#include "kernel/pkexchange.h"
#include "kernel/units.h"

#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <unordered_map>

using namespace mk;

namespace mk {

// The record gets its tag here but is not yet entered anywhere: the caller has to put it in an
// Edit and commit. The mesh data is const from here on, so a repair builds new records instead of
// changing this one.
std::shared_ptr<Record> makeMeshRecord(std::shared_ptr<const MeshData> data) {
    auto record = std::make_shared<Record>();
    record->kind = Kind::mesh;
    record->tag = Session::get().newTag(Kind::mesh, 0);
    record->mesh = std::move(data);
    return record;
}

// Tells two failures apart: a tag that resolves to nothing, and one that resolves to something
// other than a mesh with data. The caller shares ownership of the result, so it can go on reading
// the facets whatever happens to the entity.
std::shared_ptr<const MeshData> requireMesh(int tag, const char* argument, int number) {
    auto r = Session::get().resolve(tag);
    if (!r) fail(pkx::err::not_a_tag, argument, number, tag);
    if (r->info.kind != Kind::mesh || !r->top || !r->top->mesh) fail(pkx::err::wrong_class, argument, number, tag);
    return r->top->mesh;
}

// Lists each facet side once, so that uses of the same edge stand next to each other whichever way
// the facets run along it. An empty mesh gives an empty list.
std::vector<MeshEdgeUse> sortedEdgeUses(const MeshData& mesh) {
    // Bucketed by the smaller position, then each bucket (a handful of uses) sorted:
    // linear in the facets where one sort of them all is not.
    int highest = -1;
    for (const auto& f : mesh.facets) highest = std::max({highest, f[0], f[1], f[2]});
    // One entry more than there are positions: bucket i runs from first[i] to first[i + 1], and
    // the last bucket needs an end too. Without facets highest stays -1 and there are no buckets.
    std::vector<int> first(size_t(highest) + 2, 0);
    // Counted one entry up, so that the running sum below turns counts into starts. Facets (0,1,2)
    // and (0,2,3) have four sides with lower position 0, one with 1 and one with 2: the counts
    // 0,4,1,1,0 become the starts 0,4,5,6,6.
    for (const auto& f : mesh.facets)
        for (int k = 0; k < 3; ++k) ++first[size_t(std::min(f[k], f[(k + 1) % 3])) + 1];
    for (size_t i = 1; i < first.size(); ++i) first[i] += first[i - 1];
    std::vector<MeshEdgeUse> uses(mesh.facets.size() * 3);
    // The write place of each bucket moves on as it fills, so it is a copy: the sort below still
    // needs the starts in `first`.
    std::vector<int> next(first.begin(), first.end() - 1);
    for (int f = 0; f < int(mesh.facets.size()); ++f)
        for (int k = 0; k < 3; ++k) {
            const int a = mesh.facets[f][k], b = mesh.facets[f][(k + 1) % 3];
            // The fourth value tells whether the facet runs from the lower position to the higher.
            // Facets (0,1,2) and (0,2,3) share edge 0-2: the first runs 2 to 0 (false), the second
            // 0 to 2 (true), as two facets that agree should.
            uses[size_t(next[size_t(std::min(a, b))]++)] = {std::min(a, b), std::max(a, b), f, a < b, k};
        }
    // The lower position is not compared, being the same throughout a bucket.
    auto before = [](const MeshEdgeUse& x, const MeshEdgeUse& y) {
        return x.high != y.high ? x.high < y.high : x.facet != y.facet ? x.facet < y.facet : x.forward < y.forward;
    };
    for (size_t i = 0; i + 1 < first.size(); ++i)
        std::sort(uses.begin() + first[i], uses.begin() + first[i + 1], before);
    return uses;
}

}  // namespace mk

namespace {

struct UnionFind {
    std::vector<int> parent;
    explicit UnionFind(int n) : parent(size_t(n)) { std::iota(parent.begin(), parent.end(), 0); }
    int find(int x) {
        while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
        return x;
    }
    void join(int a, int b) {
        a = find(a);
        b = find(b);
        // The smaller root wins, so the root of a set is its lowest member whatever the order of
        // joins.
        if (a != b) parent[size_t(std::max(a, b))] = std::min(a, b);
    }
};

// Positions within the tolerance of each other become one (snapped to a grid of the
// tolerance); facets touching a non-finite position are dropped.
MeshData welded(const MeshData& source, double tolerance) {
    MeshData out;
    struct Key {
        int64_t x, y, z;
        bool operator==(const Key&) const = default;
    };
    // Open addressing over a table at least twice the positions: no node per cell.
    struct Slot {
        Key key;
        int value = -1;
    };
    // A power of two, so that `& (capacity - 1)` wraps an index round the table. At most half the
    // slots ever fill, so the search for a slot always meets an empty one and ends.
    size_t capacity = 16;
    while (capacity < 2 * source.positions.size()) capacity *= 2;
    std::vector<Slot> table(capacity);
    auto indexOf = [&](const Key& k, int next) {
        size_t i = (size_t(k.x * 73856093) ^ size_t(k.y * 19349663) ^ size_t(k.z * 83492791)) & (capacity - 1);
        while (table[i].value >= 0 && !(table[i].key == k)) i = (i + 1) & (capacity - 1);
        if (table[i].value < 0) table[i] = {k, next};
        // `next` is the number of positions kept so far, higher than any index already stored: the
        // two are equal only when this call filled the slot.
        return std::pair<int, bool>{table[i].value, table[i].value == next};
    };
    std::vector<int> remap(source.positions.size(), -1);
    // Coordinates share a cell when they round to the same multiple of the tolerance: at 0.5, both
    // 0.9 (1.8) and 1.2 (2.4) go to cell 2. Positions merge when all three cells agree.
    auto cell = [&](double v) {
        const double q = std::round(v / tolerance);
        // The limit lies just under the largest int64_t, about 9.22e18; converting a double beyond
        // that range is undefined.
        if (std::abs(q) < 9e18) return int64_t(q);
        int64_t bits = 0;  // far outside any model: the exact value keys it
        static_assert(sizeof bits == sizeof v);
        std::memcpy(&bits, &v, sizeof v);
        return bits;
    };
    for (size_t i = 0; i < source.positions.size(); ++i) {
        const auto& p = source.positions[i];
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
        const auto [index, inserted] = indexOf(Key{cell(p[0]), cell(p[1]), cell(p[2])}, int(out.positions.size()));
        // The first position met in a cell stands for all of it, with its own coordinates: nothing
        // is averaged or moved to the grid.
        if (inserted) out.positions.push_back(p);
        remap[i] = index;
    }
    out.facets.reserve(source.facets.size());
    for (const auto& f : source.facets) {
        const std::array<int, 3> g{remap[size_t(f[0])], remap[size_t(f[1])], remap[size_t(f[2])]};
        // Only a non-finite position still has -1 here. Positions are kept even if no facet uses
        // them; splitAndOrient copies just those its facets need.
        if (g[0] < 0 || g[1] < 0 || g[2] < 0) continue;
        out.facets.push_back(g);
    }
    return out;
}

// Its length is twice the facet's area, and its direction turns round when two corners are
// swapped.
gp_Vec facetCross(const MeshData& mesh, const std::array<int, 3>& f) {
    const auto& a = mesh.positions[size_t(f[0])];
    const auto& b = mesh.positions[size_t(f[1])];
    const auto& c = mesh.positions[size_t(f[2])];
    const gp_Vec u(b[0] - a[0], b[1] - a[1], b[2] - a[2]), v(c[0] - a[0], c[1] - a[1], c[2] - a[2]);
    return u.Crossed(v);
}

// Drops facets with a repeated position, without area (no corner farther than the
// tolerance from the opposite side) or repeating another facet's positions.
void dropDegenerateAndDuplicates(MeshData& mesh, double tolerance) {
    std::vector<std::array<int, 3>> kept;
    kept.reserve(mesh.facets.size());
    std::vector<std::array<int, 3>> seen;
    seen.reserve(mesh.facets.size());
    for (const auto& f : mesh.facets) {
        // Welding can bring two corners of a small facet to one index.
        if (f[0] == f[1] || f[1] == f[2] || f[0] == f[2]) continue;
        const double twiceArea = facetCross(mesh, f).Magnitude();
        double longest = 0;
        for (int k = 0; k < 3; ++k) {
            const auto& p = mesh.positions[size_t(f[k])];
            const auto& q = mesh.positions[size_t(f[(k + 1) % 3])];
            longest = std::max(longest, std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]));
        }
        // Twice the area over the longest side is the smallest height: sides 3, 4 and 5 give 12 /
        // 5 = 2.4. Written as a negation so that a NaN also drops the facet.
        if (!(twiceArea > tolerance * longest)) continue;
        kept.push_back(f);
    }
    // Duplicates: the same three positions in any order.
    // Sorted with the facet's place as the last key: the first of equal facets stays.
    std::vector<std::pair<std::array<int, 3>, int>> keys(kept.size());
    for (size_t i = 0; i < kept.size(); ++i) {
        // Only the key's corners are sorted. The facet in `kept` keeps its corner order, which
        // gives its direction.
        keys[i] = {kept[i], int(i)};
        std::sort(keys[i].first.begin(), keys[i].first.end());
    }
    std::sort(keys.begin(), keys.end());
    std::vector<char> duplicate(kept.size(), 0);
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].first == keys[i - 1].first) duplicate[size_t(keys[i].second)] = 1;
    mesh.facets.clear();
    // Goes by `kept`, not by the sorted keys, so the surviving facets stay in their old order.
    for (size_t i = 0; i < kept.size(); ++i)
        if (!duplicate[i]) mesh.facets.push_back(kept[i]);
}

// One mesh per edge-connected piece, facets turned to agree across every edge two
// facets share, and closed pieces turned outwards.
std::vector<MeshData> splitAndOrient(const MeshData& mesh) {
    const int n = int(mesh.facets.size());
    const auto uses = sortedEdgeUses(mesh);
    UnionFind pieces(n);
    // Neighbours across edges used by exactly two facets.
    // (neighbour, same direction); one per side at most.
    struct Across {
        std::array<std::pair<int, bool>, 3> sides;
        int count = 0;
        void add(int g, bool same) {
            if (count < 3) sides[size_t(count++)] = {g, same};
        }
    };
    std::vector<Across> across(mesh.facets.size());
    std::vector<char> open(size_t(n), 0);
    for (size_t i = 0; i < uses.size();) {
        size_t j = i;
        while (j < uses.size() && uses[j].low == uses[i].low && uses[j].high == uses[i].high) ++j;
        // Any shared edge joins facets into a piece, even one used by three or more, though
        // direction is passed on only across edges with exactly two uses.
        for (size_t k = i + 1; k < j; ++k) pieces.join(uses[i].facet, uses[k].facet);
        if (j - i == 2) {
            // Two facets running the same way along their edge disagree, so one of them has to
            // turn.
            const bool same = uses[i].forward == uses[i + 1].forward;
            across[size_t(uses[i].facet)].add(uses[i + 1].facet, same);
            across[size_t(uses[i + 1].facet)].add(uses[i].facet, same);
        } else {
            for (size_t k = i; k < j; ++k) open[size_t(uses[k].facet)] = 1;  // a border or a fan of three or more
        }
        i = j;
    }
    std::vector<char> flip(size_t(n), 0), reached(size_t(n), 0);
    std::vector<int> stack;
    // The first facet reached of each patch keeps its direction and the others follow it. The
    // explicit stack keeps the walk's depth off the call stack, however large the patch.
    for (int seed = 0; seed < n; ++seed) {
        if (reached[size_t(seed)]) continue;
        reached[size_t(seed)] = 1;
        stack.push_back(seed);
        while (!stack.empty()) {
            const int f = stack.back();
            stack.pop_back();
            for (int s = 0; s < across[size_t(f)].count; ++s) {
                const auto [g, same] = across[size_t(f)].sides[size_t(s)];
                if (reached[size_t(g)]) continue;
                reached[size_t(g)] = 1;
                // Across a shared edge the two facets must run opposite ways.
                flip[size_t(g)] = char(flip[size_t(f)] ^ (same ? 1 : 0));
                stack.push_back(g);
            }
        }
    }
    // Pieces are numbered by their first facet, so the output order follows the facets' order.
    std::vector<int> pieceOf(size_t(n), -1), roots;
    std::unordered_map<int, int> pieceIndex;
    for (int f = 0; f < n; ++f) {
        const int root = pieces.find(f);
        auto [it, inserted] = pieceIndex.try_emplace(root, int(roots.size()));
        if (inserted) roots.push_back(root);
        pieceOf[size_t(f)] = it->second;
    }
    std::vector<MeshData> out(roots.size());
    // A position's index in the first piece that uses it; pieces touching at a corner
    // share it, and the later ones keep their own index apart.
    std::vector<int> local(mesh.positions.size(), -1), owner(mesh.positions.size(), -1);
    std::unordered_map<int64_t, int> sharedCorner;
    std::vector<double> volume(roots.size(), 0);
    std::vector<char> closed(roots.size(), 1);
    for (int f = 0; f < n; ++f) {
        const int p = pieceOf[size_t(f)];
        auto facet = mesh.facets[size_t(f)];
        if (flip[size_t(f)]) std::swap(facet[0], facet[1]);
        if (open[size_t(f)]) closed[size_t(p)] = 0;
        std::array<int, 3> g{};
        for (int k = 0; k < 3; ++k) {
            const size_t position = size_t(facet[k]);
            if (owner[position] < 0) owner[position] = p;
            // The key holds the piece in its upper 32 bits and the position in the lower, so each
            // later piece has its own entry for a shared corner. `index` is a reference: setting
            // it below records the copy for the next facet of the piece.
            int& index = owner[position] == p ? local[position]
                                               : sharedCorner.try_emplace(int64_t(p) << 32 | int64_t(position), -1).first->second;
            if (index < 0) {
                index = int(out[size_t(p)].positions.size());
                out[size_t(p)].positions.push_back(mesh.positions[position]);
            }
            g[k] = index;
        }
        const auto& a = mesh.positions[size_t(facet[0])];
        const auto& b = mesh.positions[size_t(facet[1])];
        const auto& c = mesh.positions[size_t(facet[2])];
        // Summed after the turn above, this is six times the signed volume; only its sign is used.
        // That sign is independent of the origin for a closed piece alone, so open pieces keep the
        // direction they have.
        volume[size_t(p)] += gp_Vec(a[0], a[1], a[2]).Dot(gp_Vec(b[0], b[1], b[2]).Crossed(gp_Vec(c[0], c[1], c[2])));
        out[size_t(p)].facets.push_back(g);
    }
    for (size_t p = 0; p < out.size(); ++p)
        if (closed[p] && volume[p] < 0)
            for (auto& f : out[p].facets) std::swap(f[0], f[1]);
    return out;
}

}  // namespace

// Asks the source for blocks until it answers done. Each three positions become a facet with
// corners of its own, so neighbouring facets share no index until PK_MESH_fix_defects welds them.
// A source that gives no positions makes a mesh without facets, not an error.
int PK_MESH_create_from_facets(const pkx::MeshCreateOptions* options, pkx::FacetSourceFn source, void* context,
                               int* mesh) {
    return fenced("PK_MESH_create_from_facets", [&] {
        if (!source) fail(pkx::err::bad_argument, "source", 2);
        if (!mesh) fail(pkx::err::bad_argument, "mesh", 4);
        auto data = std::make_shared<MeshData>();
        for (;;) {
            pkx::FacetBlock block;
            const int answer = source(context, &block);
            // Its destructor hands the block back at the end of each turn, on the break and when a
            // check below throws. It therefore stands before the checks, and nothing may use the
            // block's positions after the turn.
            struct Release {
                const pkx::MeshCreateOptions* options;
                pkx::FacetBlock* block;
                ~Release() {
                    if (options && options->release) options->release(block);
                }
            } release{options, &block};
            if (answer != pkx::token::facet_source_more && answer != pkx::token::facet_source_done)
                fail(pkx::err::bad_option, "source", 2);
            // A block without positions is accepted whatever its kind.
            if (block.n_positions > 0) {
                if (block.kind != pkx::token::facet_block_positions || !block.positions)
                    fail(pkx::err::bad_option, "source", 2);
                // Positions left over after the last full three are ignored: of 8, 6 are read and
                // make two facets.
                const int whole = block.n_positions - block.n_positions % 3;
                const int first = int(data->positions.size());
                data->positions.reserve(data->positions.size() + size_t(whole));
                for (int i = 0; i < whole; ++i) {
                    const double* p = block.positions[i];
                    data->positions.push_back({units::lengthIn(p[0]), units::lengthIn(p[1]), units::lengthIn(p[2])});
                }
                for (int i = 0; i < whole; i += 3) data->facets.push_back({first + i, first + i + 1, first + i + 2});
            }
            // Tested after the block is read, because the answer done may come with a last block
            // of facets.
            if (answer == pkx::token::facet_source_done) break;
        }
        auto record = makeMeshRecord(std::move(data));
        Edit edit;
        edit.put(record);
        edit.commit();
        *mesh = record->tag;
    });
}

// Leaves the source mesh as it is and makes a new mesh for each connected piece. When no facet
// survives, the count is 0 and the call still succeeds.
int PK_MESH_fix_defects(int mesh, const pkx::MeshFixOptions* options, int* n, int** meshes) {
    return fenced("PK_MESH_fix_defects", [&] {
        if (!n || !meshes) fail(pkx::err::bad_argument, "meshes", 3);
        const auto source = requireMesh(mesh, "mesh", 1);
        const double given = options ? options->tolerance : 1e-8;
        if (!std::isfinite(given) || given < 0) fail(pkx::err::bad_argument, "options", 2);
        // The given tolerance is in the program's units, the floor in the kernel's. The floor lets
        // a tolerance of 0 through, as welding divides by it.
        const double tolerance = std::max(units::lengthIn(given), 1e-9);
        // Welding comes first: it gives neighbouring facets the shared indices that edges are
        // matched by, and it produces some of the degenerate and duplicate facets that the next
        // step drops.
        MeshData clean = welded(*source, tolerance);
        dropDegenerateAndDuplicates(clean, tolerance);
        std::vector<int> tags;
        Edit edit;
        for (MeshData& piece : splitAndOrient(clean)) {
            auto record = makeMeshRecord(std::make_shared<MeshData>(std::move(piece)));
            tags.push_back(record->tag);
            edit.put(record);
        }
        OutArrays out;
        *meshes = out.add(tags);
        *n = int(tags.size());
        edit.commit();
        out.keep();
    });
}

int PK_MESH_ask_n_mfacets(int mesh, int* n) {
    return fenced("PK_MESH_ask_n_mfacets", [&] {
        if (!n) fail(pkx::err::bad_argument, "n", 2);
        *n = int(requireMesh(mesh, "mesh", 1)->facets.size());
    });
}

// Visits facets by rising index, from 0. Any answer other than continue ends the loop early, and
// that is no error.
int PK_MESH_do_for_all_mfacets(int mesh, pkx::MFacetVisitFn visit, void* context) {
    return fenced("PK_MESH_do_for_all_mfacets", [&] {
        if (!visit) fail(pkx::err::bad_argument, "visit", 2);
        const auto data = requireMesh(mesh, "mesh", 1);  // held: the visitor may delete the mesh
        for (int i = 0; i < int(data->facets.size()); ++i)
            if (visit(pkx::MFacet{mesh, i}, context) != pkx::token::visit_continue) break;
    });
}

// Corners come in the facet's stored order, so their turn gives its direction, and in the
// program's units. The index counts from 0 and must be below the number PK_MESH_ask_n_mfacets
// gives.
int PK_MFACET_ask_positions(pkx::MFacet facet, double positions[3][3]) {
    return fenced("PK_MFACET_ask_positions", [&] {
        if (!positions) fail(pkx::err::bad_argument, "positions", 2);
        const auto data = requireMesh(facet.mesh, "facet", 1);
        if (facet.index < 0 || facet.index >= int(data->facets.size())) fail(pkx::err::bad_argument, "facet", 1);
        for (int k = 0; k < 3; ++k) {
            const auto& p = data->positions[size_t(data->facets[size_t(facet.index)][k])];
            for (int c = 0; c < 3; ++c) positions[k][c] = units::lengthOut(p[c]);
        }
    });
}
