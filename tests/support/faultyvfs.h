// An SQLite file layer for tests that fails on demand: it wraps the default layer,
// counts every read, write and sync of every file it opens, and fails the k-th one
// (once, or from then on, like a full disk). Installed as the default layer while
// an instance lives, so the store under test needs no hook of its own.
#pragma once

#include <cstdint>

namespace zp::test {

class FaultyVfs {
public:
    enum class Operation { Read, Write, Sync };

    // Without realSyncs a sync is counted (and can fail) but not passed on: for tests
    // that simulate no power loss and would only wait on the disk.
    explicit FaultyVfs(bool realSyncs = true);
    ~FaultyVfs();
    FaultyVfs(FaultyVfs const&) = delete;
    FaultyVfs& operator=(FaultyVfs const&) = delete;

    // Fails the k-th operation of this kind from now (1 = the next one); sticky keeps
    // failing every later one too until clear.
    void failAt(Operation operation, int64_t k, bool sticky = false);
    void clear();
    // Operations of each kind since construction or the last resetCounts.
    int64_t count(Operation operation) const;
    void resetCounts();
    // How many operations were made to fail.
    int64_t failures() const;
};

}  // namespace zp::test
