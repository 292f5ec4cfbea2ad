// The kernel session object the engine owns: starts the session with the
// program's frustrum and rollback store, finds the partition and the attribute
// definitions, and brackets modelling changes with partition marks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace zp {

// Bodies that going to a partition mark deleted, created and modified. Created
// bodies are listed among the modified too, after the kernel's own.
struct PmarkChanges {
    std::vector<int32_t> deletedBodies;  // ascending
    std::vector<int32_t> createdBodies;  // ascending
    std::vector<int32_t> modifiedBodies;
};

class Parasolid {
public:
    // Starts the session; cheap and silent unless a kernel call fails.
    Parasolid();
    Parasolid(const Parasolid&) = delete;
    Parasolid& operator=(const Parasolid&) = delete;

    void start();
    void stop();
    // Every body and mark of the old session is gone afterwards.
    void restart();
    // A new partition mark, 0 when the kernel refuses.
    int makePmark();
    // Never null; empty lists when nothing moved or the move failed.
    std::unique_ptr<PmarkChanges> gotoPmark(int mark);
    // A failed query counts as true.
    bool containsFacetGeometry() const;

    int32_t partition = 0;
    int32_t colourAttdef = 0;
    int32_t colour2Attdef = 0;
    int32_t zephanIdAttdef = 0;
    int32_t nameAttdef = 0;
    int32_t uniqueNameAttdef = 0;
};

}  // namespace zp
