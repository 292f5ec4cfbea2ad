// Meshes for kernel tests: built from corner lists through the facet source, repaired,
// and measured.
#pragma once

#include "kernel/pkexchange.h"
#include "tests/kernel/kernelfixture.h"
#include "tests/support/meshfixtures.h"

#include <algorithm>
#include <vector>

namespace kerneltest {

using zp::test::Corner;

// Passes a test's corner list to the kernel block by block and measures the meshes and bodies that
// result. meshOf puts a Source on its stack; the source callback moves next through the corners,
// and release counts the blocks given back, reaching the same Source through a global pointer.
// fixed repairs a mesh into pieces, and bodyOf runs the whole chain and deletes the meshes
// afterwards.
struct Source {
    std::vector<Corner> const* corners;
    int handedOut = 0;
    int released = 0;
    size_t next = 0;
    size_t perBlock = 0;  // 0: all at once
};

// The last corners and the done token go out in the same call: 81 corners at 9 a block take nine
// calls. An empty list gives one empty block.
inline int source(void* context, pkx::FacetBlock* block) {
    auto& s = *static_cast<Source*>(context);
    const size_t left = s.corners->size() - s.next;
    const size_t take = s.perBlock == 0 ? left : std::min(left, s.perBlock);
    block->n_positions = int(take);
    // Points straight into the caller's vector, read as three doubles a corner, so the vector must
    // not change while blocks are in use.
    block->positions = reinterpret_cast<const double(*)[3]>(s.corners->data() + s.next);
    s.next += take;
    ++s.handedOut;
    return s.next == s.corners->size() ? pkx::token::facet_source_done : pkx::token::facet_source_more;
}

// Release callbacks get no context, hence this pointer. It is valid only while the meshOf call
// that set it is running.
inline Source* releasing = nullptr;
inline void release(pkx::FacetBlock*) { ++releasing->released; }

class MeshTest : public KernelTest {
protected:
    int meshOf(std::vector<Corner> const& corners, size_t perBlock = 0) {
        Source s{&corners, 0, 0, 0, perBlock};
        releasing = &s;
        pkx::MeshCreateOptions options;
        options.release = release;
        int mesh = 0;
        EXPECT_EQ(PK_MESH_create_from_facets(&options, source, &s, &mesh), 0);
        EXPECT_EQ(s.released, s.handedOut) << "every block handed over is released";
        return mesh;
    }
    std::vector<int> fixed(int mesh) {
        int n = 0;
        int* meshes = nullptr;
        EXPECT_EQ(PK_MESH_fix_defects(mesh, nullptr, &n, &meshes), 0);
        std::vector<int> out(meshes, meshes + n);
        PK_MEMORY_free(meshes);
        return out;
    }
    static int facetCount(int mesh) {
        // Starts at -1 so that an unwritten result cannot pass for an empty mesh.
        int n = -1;
        EXPECT_EQ(PK_MESH_ask_n_mfacets(mesh, &n), 0);
        return n;
    }
    // Signed volume of a mesh's facets: positive when they face outwards.
    static double signedVolume(int mesh) {
        struct Sum {
            double volume = 0;
        } sum;
        auto visit = [](pkx::MFacet facet, void* context) {
            double p[3][3];
            EXPECT_EQ(PK_MFACET_ask_positions(facet, p), 0);
            // Adds the signed volume of the tetrahedron from the origin to the facet. For a closed
            // mesh the parts outside cancel, so its position does not matter; for an open one it
            // does.
            static_cast<Sum*>(context)->volume +=
                (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                 p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) / 6;
            return pkx::token::visit_continue;
        };
        EXPECT_EQ(PK_MESH_do_for_all_mfacets(mesh, visit, &sum), 0);
        return sum.volume;
    }
    static double volume(int body) {
        double amount = 0, mass = 0, cofg[3], periphery = 0;
        EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99, nullptr, &amount, &mass, cofg, nullptr, &periphery), 0);
        return amount;
    }

    // The body of a corner list that repairs into one closed piece.
    int bodyOf(std::vector<Corner> const& corners) {
        const int mesh = meshOf(corners);
        const auto pieces = fixed(mesh);
        EXPECT_EQ(pieces.size(), 1u);
        // EXPECT does not stop the function, so it returns 0 here, leaving the meshes undeleted
        // and meshVolume unchanged.
        if (pieces.size() != 1) return 0;
        int n = 0;
        int* made = nullptr;
        EXPECT_EQ(PK_MESH_make_bodies(pieces[0], nullptr, &n, &made), 0);
        const int body = n == 1 ? made[0] : 0;
        PK_MEMORY_free(made);
        // Measured before the piece is deleted below.
        meshVolume = signedVolume(pieces[0]);
        std::vector<int> meshes{mesh, pieces[0]};
        EXPECT_EQ(PK_ENTITY_delete(2, meshes.data()), 0);
        return body;
    }
    double meshVolume = 0;  // of the last piece bodyOf made a body from
};

}  // namespace kerneltest
