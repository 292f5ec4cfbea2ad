// The in-memory rollback store: keys, states and exact reads.
#include "engine/parasolid/deltastore.h"

#include <gtest/gtest.h>

#include <string>

namespace zp {
namespace {

// The store is reached through free functions and outlives a test, so SetUp empties it; without
// that the first key would depend on which tests ran before.
class DeltaStoreTest : public ::testing::Test {
protected:
    // Tries keys upward until the store reports no entries. A key that is not there just gives an
    // error code, ignored here, and the bound ends the loop if an entry has a larger key.
    void SetUp() override {
        for (int key = 1; deltastore::entryCount() > 0 && key < 100000; ++key) deltastore::remove(key);
    }
    static int open() {
        int key = 0;
        EXPECT_EQ(deltastore::openForWrite(7, &key), deltastore::kOk);
        return key;
    }
};

// The next key is the largest present plus one. With 1, 2 and 3 stored, removing 3 makes 3 free
// again, but removing 2 leaves a gap that is not filled, so 4 follows.
TEST_F(DeltaStoreTest, KeysStartAtOneAndFollowTheLargest) {
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(open(), 2);
    EXPECT_EQ(open(), 3);
    EXPECT_EQ(deltastore::remove(3), deltastore::kOk);
    EXPECT_EQ(open(), 3);
    EXPECT_EQ(deltastore::remove(2), deltastore::kOk);
    EXPECT_EQ(open(), 4);
    EXPECT_EQ(deltastore::remove(2), deltastore::kBadKey);
}

TEST_F(DeltaStoreTest, ReadsExactlyToTheEndAndNotOneByteMore) {
    int key = open();
    const std::string bytes = "twenty-four bytes long!!";
    EXPECT_EQ(deltastore::write(key, uint32_t(bytes.size()), bytes.data()), deltastore::kOk);
    EXPECT_EQ(deltastore::read(key, 1, nullptr), deltastore::kBadKey) << "open for writing";
    EXPECT_EQ(deltastore::openForRead(key), deltastore::kBadKey) << "still open";
    EXPECT_EQ(deltastore::close(key), deltastore::kOk);
    EXPECT_EQ(deltastore::close(key), deltastore::kBadKey);
    EXPECT_EQ(deltastore::openForRead(key), deltastore::kOk);
    EXPECT_EQ(deltastore::write(key, 1, "x"), deltastore::kBadKey) << "open for reading";

    std::string back(bytes.size(), '\0');
    EXPECT_EQ(deltastore::read(key, 4, back.data()), deltastore::kOk);
    EXPECT_EQ(deltastore::read(key, uint32_t(bytes.size() - 4), back.data() + 4), deltastore::kOk);
    EXPECT_EQ(back, bytes);
    char extra = 0;
    // The refused read leaves the position at the end, and a read of zero bytes there still
    // succeeds.
    EXPECT_EQ(deltastore::read(key, 1, &extra), deltastore::kPastEnd);
    EXPECT_EQ(deltastore::readPosition(key), bytes.size());
    EXPECT_EQ(deltastore::read(key, 0, nullptr), deltastore::kOk);
    EXPECT_EQ(deltastore::read(99, 1, &extra), deltastore::kBadKey);
    // Removing works open or not.
    EXPECT_EQ(deltastore::remove(key), deltastore::kOk);
}

}  // namespace
}  // namespace zp
