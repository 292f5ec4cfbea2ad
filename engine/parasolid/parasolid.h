// The kernel session the engine owns. Stands in until the kernel layer lands:
// it keeps no bodies and its marks change nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zp {

// Bodies that going to a partition mark deleted, created and modified (created
// bodies are listed among the modified too).
struct PmarkChanges {
    std::vector<int32_t> deleted;
    std::vector<int32_t> created;
    std::vector<int32_t> modified;
};

class Parasolid {
public:
    Parasolid() = default;
    // Stops and starts the session again: every body and mark is gone.
    void restart() {}
    int makePmark() { return 0; }
    std::unique_ptr<PmarkChanges> gotoPmark(int /*mark*/) { return std::make_unique<PmarkChanges>(); }
    bool containsFacetGeometry() const { return false; }
};

}  // namespace zp
