// Session start and stop, the last-error record, and the kernel lock.
#include "tests/kernel/kernelfixture.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace kerneltest;

namespace {

class SessionTest : public KernelTest {};

TEST_F(SessionTest, TagsKeepIncreasingAndSystemDefinitionsComeBackAfterRestart) {
    int first = box(0.1, 0.1, 0.1);
    int zephanDef = 0;
    int owners[] = {pkx::cls::curve, pkx::cls::edge}, fields[] = {pkx::field::ints};
    pkx::AttdefRecord rec;
    rec.name = "GEOMETRY_ZEPHAN_ID1";
    rec.n_owner_types = 2;
    rec.owner_types = owners;
    rec.n_fields = 1;
    rec.field_types = fields;
    ASSERT_EQ(PK_ATTDEF_create(&rec, &zephanDef), 0);

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(PK_SESSION_stop(), 0);
        ASSERT_EQ(PK_SESSION_start(nullptr), 0);
        bool alive = true;
        ASSERT_EQ(PK_ENTITY_is(first, &alive), 0);
        EXPECT_FALSE(alive);
        for (const char* name : {"SDL/TYSA_COLOUR", "SDL/TYSA_COLOUR_2", "SDL/TYSA_NAME", "SDL/TYSA_UNAME"})
            EXPECT_GT(attdef(name), first) << name;
        // The program's own definition is gone with its session.
        EXPECT_EQ(attdef("GEOMETRY_ZEPHAN_ID1"), 0);
        int later = box(0.1, 0.1, 0.1);
        EXPECT_GT(later, first);
        first = later;
    }
    int n = 0;
    int* parts = nullptr;
    ASSERT_EQ(PK_SESSION_ask_partitions(&n, &parts), 0);
    EXPECT_EQ(n, 1);
    PK_MEMORY_free(parts);
}

TEST_F(SessionTest, StopTwiceAndCallsWithoutSessionFail) {
    ASSERT_EQ(PK_SESSION_stop(), 0);
    EXPECT_EQ(PK_SESSION_stop(), pkx::err::session_not_started);
    bool alive = false;
    EXPECT_EQ(PK_ENTITY_is(1, &alive), pkx::err::session_not_started);
    ASSERT_EQ(PK_SESSION_start(nullptr), 0);
}

TEST_F(SessionTest, LastErrorNamesCodeFunctionAndArgumentAndIsClearedAtStart) {
    EXPECT_EQ(lastError().code, 0);
    int cls = 0;
    EXPECT_EQ(PK_ENTITY_ask_class(987654321, &cls), pkx::err::not_a_tag);
    pkx::ErrorRecord e = lastError();
    EXPECT_EQ(e.code, 22);
    EXPECT_EQ(e.severity, pkx::severity::mild);
    EXPECT_STREQ(e.function, "PK_ENTITY_ask_class");
    EXPECT_TRUE(e.argument_known);
    EXPECT_STREQ(e.argument, "entity");
    EXPECT_EQ(e.argument_number, 1);

    // A successful call leaves the record; a restart clears it.
    bool alive = false;
    EXPECT_EQ(PK_ENTITY_is(1, &alive), 0);
    EXPECT_EQ(lastError().code, 22);
    ASSERT_EQ(PK_SESSION_stop(), 0);
    ASSERT_EQ(PK_SESSION_start(nullptr), 0);
    EXPECT_EQ(lastError().code, 0);
}

// A second thread waits for the first one's call instead of being refused, and a
// callback on the calling thread may call back into the kernel.
std::atomic<bool> insideCallback{false};
std::atomic<bool> releaseCallback{false};
std::atomic<bool> callbackReturned{false};
std::atomic<int> bodiesSeenInCallback{-1};
int keyCounter = 0;

int blockingOpenWrite(int, int* key) {
    *key = ++keyCounter;
    // Re-entrant call on the same thread.
    int n = -1;
    int* tags = nullptr;
    int partitions = 0;
    int* partition = nullptr;
    PK_SESSION_ask_partitions(&partitions, &partition);
    if (PK_PARTITION_ask_bodies(partition[0], &n, &tags) == 0) bodiesSeenInCallback = n;
    PK_MEMORY_free(tags);
    PK_MEMORY_free(partition);
    insideCallback = true;
    while (!releaseCallback) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Set while this thread still holds the kernel, so the waiting thread must see it.
    callbackReturned = true;
    return 0;
}
int okKey(int) { return 0; }
int okWrite(int, uint32_t, const char*) { return 0; }
// The blocking store does not keep records; reading answers a record of zeros.
int okRead(int, uint32_t, char*) { return 0; }

TEST_F(SessionTest, SecondThreadWaitsAndCallbacksMayCallBack) {
    box(0.1, 0.1, 0.1);
    pkx::DeltaCallbacks callbacks{blockingOpenWrite, okKey, okKey, okWrite, okRead, okKey};
    ASSERT_EQ(PK_DELTA_register_callbacks(&callbacks), 0);

    int pmark = 0;
    std::thread marker([&] { PK_PARTITION_make_pmark_2(partition, nullptr, &pmark); });
    while (!insideCallback) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::atomic<bool> otherDone{false};
    int otherResult = -1;
    bool markFinishedFirst = false;
    std::thread other([&] {
        int point = 0;
        double p[3] = {1, 2, 3};
        otherResult = PK_POINT_create(p, &point);
        markFinishedFirst = callbackReturned;
        otherDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(otherDone) << "the second thread ran while the first was inside the kernel";
    releaseCallback = true;
    marker.join();
    other.join();
    EXPECT_EQ(otherResult, 0);
    EXPECT_TRUE(markFinishedFirst);
    EXPECT_GT(pmark, 0);
    EXPECT_EQ(bodiesSeenInCallback, 1);
}

// Two threads model and fail at once: each reads back whole records of its own
// failures, never the other thread's function with its own code, and a record
// read earlier is not rewritten by later failures.
TEST_F(SessionTest, ErrorRecordsBelongToTheThreadThatFailed) {
    const int body = box(0.1, 0.1, 0.1);
    std::atomic<int> wrong{0};
    auto modelAndFail = [&](bool askClass) {
        pkx::ErrorRecord first;
        for (int round = 0; round < 300; ++round) {
            int copy = 0;
            if (PK_ENTITY_copy(body, &copy) == 0) PK_ENTITY_delete(1, &copy);
            int cls = 0;
            double p[3] = {0, 0, 0};
            const int code = askClass ? PK_ENTITY_ask_class(-7, &cls) : PK_POINT_create(p, nullptr);
            pkx::ErrorRecord e;
            PK_ERROR_ask_last(&e);
            const std::string function = askClass ? "PK_ENTITY_ask_class" : "PK_POINT_create";
            const std::string token = askClass ? "mk_err_not_a_tag" : "mk_err_bad_argument";
            if (e.code != code || function != e.function || token != e.token || !e.argument_known) ++wrong;
            if (round == 0) first = e;
            // The record read first still reads as it did.
            if (function != first.function || token != first.token) ++wrong;
        }
    };
    std::thread one(modelAndFail, true), two(modelAndFail, false);
    one.join();
    two.join();
    EXPECT_EQ(wrong, 0);
    // A thread that never failed in this session has no error.
    pkx::ErrorRecord fresh;
    std::thread([&] { PK_ERROR_ask_last(&fresh); }).join();
    EXPECT_EQ(fresh.code, 0);
}

}  // namespace
