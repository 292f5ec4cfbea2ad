// A started kernel session over a counting frustrum: every test ends by proving
// that no array the kernel handed out is still alive.
#pragma once

#include "kernel/pk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kerneltest {

// Arrays alive from the frustrum allocator.
inline int liveBlocks = 0;
// Net sum of the sizes passed to the two callbacks below. TearDown checks only the block count, so
// this one serves as extra information when a leak is being traced.
inline int64_t liveBytes = 0;

// A request for zero bytes or fewer still gets a real one-byte block, so every successful call
// adds one to the count and needs its own release.
inline void countingAllocate(int64_t bytes, void** out, int* code) {
    *out = ::operator new(size_t(bytes > 0 ? bytes : 1));
    ++liveBlocks;
    liveBytes += bytes;
    *code = 0;
}

// The memory came from the global operator new, so it must go back through the matching global
// delete. The byte total balances only if the size given here equals the one given at allocation.
inline void countingRelease(int64_t bytes, void* p, int* code) {
    ::operator delete(p);
    --liveBlocks;
    liveBytes -= bytes;
    *code = 0;
}

// Plain files without any header: enough for the kernel's own stream.
inline std::map<int, std::FILE*>& files() {
    // A static inside an inline function gives one table for the whole program, built on first
    // use, whichever source file includes the header.
    static std::map<int, std::FILE*> table;
    return table;
}
// Paths of streams opened for writing only; openRead adds no entry.
inline std::map<int, std::string>& fileNames() {
    static std::map<int, std::string> table;
    return table;
}

inline void openRead(int, int, const char* name, int len, int, int* stream, int* code) {
    // The name comes with a length, so it is copied into a string to get the terminator fopen
    // needs.
    std::FILE* f = std::fopen(std::string(name, size_t(len)).c_str(), "rb");
    if (!f) {
        *code = 10;
        return;
    }
    *stream = files().empty() ? 1 : files().rbegin()->first + 1;
    // The new number is one above the highest open stream, or 1 when none is open: with 1 and 3
    // open the next is 4. The highest number can be given out again once closed.
    files()[*stream] = f;
    *code = 0;
}

inline void openWrite(int, int, const char* name, int len, const char*, int, int* stream, int* code) {
    std::string path(name, size_t(len));
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *code = 10;
        return;
    }
    *stream = files().empty() ? 1 : files().rbegin()->first + 1;
    files()[*stream] = f;
    // Kept because closeFile can delete the file, and a FILE pointer does not tell its path.
    fileNames()[*stream] = path;
    *code = 0;
}

inline void closeFile(int, int stream, int action, int* code) {
    auto it = files().find(stream);
    if (it == files().end()) {
        *code = 99;
        return;
    }
    std::fclose(it->second);
    // Deleting comes after fclose, when the handle is no longer held, and before the path is
    // erased below.
    if (action == 2) std::filesystem::remove(fileNames()[stream]);
    files().erase(it);
    fileNames().erase(stream);
    *code = 0;
}

// A short read is still a success; only a read of no bytes gives code 4. A 10-byte file read with
// max 8 yields 8, then 2, then the code.
inline void readFile(int, int stream, int max, char* buf, int* n, int* code) {
    auto it = files().find(stream);
    if (it == files().end()) {
        *code = 99;
        return;
    }
    *n = int(std::fread(buf, 1, size_t(max), it->second));
    *code = *n > 0 ? 0 : 4;
}

inline void writeFile(int, int stream, int n, const char* buf, int* code) {
    auto it = files().find(stream);
    if (it == files().end()) {
        *code = 99;
        return;
    }
    *code = std::fwrite(buf, 1, size_t(n), it->second) == size_t(n) ? 0 : 12;
}

inline pkx::Frustrum countingFrustrum() {
    pkx::Frustrum f;
    f.allocate = countingAllocate;
    f.release = countingRelease;
    f.open_read = openRead;
    f.open_write = openWrite;
    f.close = closeFile;
    f.read = readFile;
    f.write = writeFile;
    return f;
}

// Starts a session (registering the frustrum first) and checks for leaks at the end.
class KernelTest : public ::testing::Test {
protected:
    // A derived fixture that overrides this must call it first, as its own kernel calls need the
    // started session.
    void SetUp() override {
        pkx::Frustrum f = countingFrustrum();
        ASSERT_EQ(PK_SESSION_register_fru_2(&f), 0);
        ASSERT_EQ(PK_SESSION_start(nullptr), 0);
        int n = 0;
        int* parts = nullptr;
        ASSERT_EQ(PK_SESSION_ask_partitions(&n, &parts), 0);
        ASSERT_EQ(n, 1);
        partition = parts[0];
        // Even this small array counts as a live block, so leaving it would fail the check in
        // TearDown.
        PK_MEMORY_free(parts);
    }
    // The count is read after the session stops, so blocks released while stopping are not
    // reported. It is never reset between tests, so one leak also fails the later tests in the
    // same process.
    void TearDown() override {
        PK_SESSION_stop();
        PK_DELTA_register_callbacks(nullptr);
        EXPECT_EQ(liveBlocks, 0) << "arrays handed out by the kernel were not released";
    }

    std::vector<int> bodies() const {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(PK_PARTITION_ask_bodies(partition, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }

    // The tags a kernel question answers about one entity (its faces, loops, edges ...).
    static std::vector<int> list(int (*ask)(int, int*, int**), int tag) {
        int n = 0;
        int* tags = nullptr;
        EXPECT_EQ(ask(tag, &n, &tags), 0);
        std::vector<int> out(tags, tags + n);
        PK_MEMORY_free(tags);
        return out;
    }
    static std::vector<int> faces(int body) { return list(PK_BODY_ask_faces, body); }
    static std::vector<int> edges(int body) { return list(PK_BODY_ask_edges, body); }

    // A plane sheet over [-half, half]^2 metres; the plane itself is deleted again.
    static int sheet(double half = 10.0, double z = 0.0) {
        pkx::PlaneSf sf;
        sf.basis_set.location[2] = z;
        int plane = 0, body = 0;
        EXPECT_EQ(PK_PLANE_create(&sf, &plane), 0);
        double box[4] = {-half, half, -half, half};
        EXPECT_EQ(PK_SURF_make_sheet_body(plane, box, &body), 0);
        // The plane was only needed to build the sheet; deleting it leaves the body as the one
        // thing the caller has to track.
        EXPECT_EQ(PK_ENTITY_delete(1, &plane), 0);
        return body;
    }

    // An orphan ellipse about the origin in the plane z = 0, R1 along x.
    static int ellipse(double r1, double r2) {
        pkx::EllipseSf sf;
        sf.R1 = r1;
        sf.R2 = r2;
        int curve = 0;
        EXPECT_EQ(PK_ELLIPSE_create(&sf, &curve), 0);
        return curve;
    }

    // The box runs from the corner (at, at, at) towards positive axes, in metres: box(0.02, 0.01,
    // 0.02) spans 20 x 10 x 20 mm from the origin.
    static int box(double x, double y, double z, double at = 0.0) {
        double corner[3] = {at, at, at}, size[3] = {x, y, z};
        int body = 0;
        EXPECT_EQ(PKX_BODY_create_box(corner, size, &body), 0);
        return body;
    }

    // Pairs with go(): tests that loop over cases take a mark before building and return to it, so
    // each case starts from the same partition.
    int mark() const {
        int pmark = 0;
        EXPECT_EQ(PK_PARTITION_make_pmark_2(partition, nullptr, &pmark), 0);
        return pmark;
    }

    struct Changes {
        std::vector<int> created, modified, deleted;
    };
    static Changes go(int pmark) {
        pkx::PmarkGotoResults r;
        EXPECT_EQ(PK_PMARK_goto_2(pmark, nullptr, &r), 0);
        // The three lists are copied into vectors before the kernel's arrays are freed, so the
        // result stays usable and callers have nothing to release.
        Changes c{{r.new_entities, r.new_entities + r.n_new},
                  {r.modified, r.modified + r.n_modified},
                  {r.deleted, r.deleted + r.n_deleted}};
        PK_MEMORY_free(r.new_entities);
        PK_MEMORY_free(r.modified);
        PK_MEMORY_free(r.deleted);
        return c;
    }

    static pkx::ErrorRecord lastError() {
        pkx::ErrorRecord e;
        PK_ERROR_ask_last(&e);
        return e;
    }

    static int attdef(const char* name) {
        int tag = 0;
        EXPECT_EQ(PK_ATTDEF_find(name, &tag), 0);
        return tag;
    }

    // The single partition of the session, found in SetUp; bodies() and mark() work on it.
    int partition = 0;
};

}  // namespace kerneltest
