// The desktop keychain's start-up copy, without touching the keychain itself:
// only preloaded items can be read.
#include "app/services/keychainhelper.h"
#include "app/services/qtkeychainstore.h"

#include <gtest/gtest.h>

namespace {

TEST(QtKeychainStore, ItemsThatWereNotPreloadedAreFailuresNotAbsences) {
    QtKeychainStore store;
    bool preloaded = false;
    store.preload({}, [&] { preloaded = true; });
    EXPECT_TRUE(preloaded);  // nothing to read: at once
    const KeychainLoad answer = store.load("com.morvel.userId", "user");
    EXPECT_FALSE(answer.bytes.has_value());
    ASSERT_TRUE(answer.failure.has_value());
    // Through the helper: a printed line and nothing, so the identifier is not replaced unseen.
    testing::internal::CaptureStdout();
    EXPECT_EQ(KeychainHelper(store).load("com.morvel.userId", "user"), std::nullopt);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("🔴 Keychain load error: ", 0), 0u);
}

}  // namespace
