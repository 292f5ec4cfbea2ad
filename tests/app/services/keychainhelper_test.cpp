// Saving, loading and deleting through the keychain helper, and the lines it writes
// to standard error when the store fails.
#include "app/services/keychainhelper.h"
#include "app/services/memorykeychainstore.h"
#include "tests/app/services/failingkeychainstore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Drives the helper over two kinds of store: one that keeps items in memory and one that reports a
// chosen failure. An item is found by service and account together, so the checks change one of
// the two at a time and expect the other items to keep their bytes. Success must also be silent:
// standard error is captured around the calls and has to stay empty, while a failure gives exactly
// one line there. The last test replaces the installed store, so it ends by installing an empty
// one.
TEST(KeychainHelper, SavesReplacesAndDeletesItemsByServiceAndAccount) {
    MemoryKeychainStore store;
    KeychainHelper keychain(store);
    testing::internal::CaptureStderr();
    EXPECT_EQ(keychain.load("com.morvel.userId", "user"), std::nullopt);
    keychain.remove("com.morvel.userId", "user");  // never saved: no complaint

    keychain.save("first", "com.morvel.userId", "user");
    keychain.save("second", "com.morvel.userId", "user");
    EXPECT_EQ(store.itemCount(), 1u);
    EXPECT_EQ(keychain.load("com.morvel.userId", "user"), QByteArray("second"));

    // The same service under another account, and the same account under another service.
    keychain.save("other account", "com.morvel.userId", "admin");
    keychain.save("other service", "com.morvel.auth", "user");
    EXPECT_EQ(keychain.load("com.morvel.userId", "admin"), QByteArray("other account"));
    EXPECT_EQ(keychain.load("com.morvel.auth", "user"), QByteArray("other service"));
    EXPECT_EQ(keychain.load("com.morvel.userId", "user"), QByteArray("second"));

    keychain.remove("com.morvel.userId", "user");
    EXPECT_EQ(keychain.load("com.morvel.userId", "user"), std::nullopt);
    EXPECT_EQ(keychain.load("com.morvel.userId", "admin"), QByteArray("other account"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(KeychainHelper, EmptyBytesAreAValueNotNothing) {
    MemoryKeychainStore store;
    KeychainHelper keychain(store);
    keychain.save(QByteArray(), "com.morvel.auth", "authState");
    const auto loaded = keychain.load("com.morvel.auth", "authState");
    // An empty QByteArray still counts as present, whereas an item never saved loads as nullopt.
    // The assertion ends the test before the next line could dereference nothing.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->isEmpty());
}

TEST(KeychainHelper, AFailureIsOneLineOnStandardErrorAndDoesNothing) {
    struct Case {
        const char* operation;
        KeychainFailure failure;
        std::string line;
    };
    // The last row has no text of its own, so the helper fills in "Unknown error" after the code
    // 7.
    const Case cases[] = {
        {"save", {5, "Access denied"}, "🔴 Keychain save error: 5 Access denied\n"},
        {"load", {-25293, "The user name or passphrase you entered is not correct."},
         "🔴 Keychain load error: -25293 The user name or passphrase you entered is not correct.\n"},
        {"delete", {7, ""}, "🔴 Keychain delete error: 7 Unknown error\n"},
    };
    for (const auto& c : cases) {
        FailingKeychainStore store(c.failure);
        KeychainHelper keychain(store);
        testing::internal::CaptureStdout();
        // Googletest allows one capture of a stream at a time, so both must be fetched before the
        // next round starts its own.
        testing::internal::CaptureStderr();
        const std::string operation = c.operation;
        if (operation == "save") {
            keychain.save("secret", "s", "a");
        } else if (operation == "load") {
            EXPECT_EQ(keychain.load("s", "a"), std::nullopt);
        } else {
            keychain.remove("s", "a");
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.operation;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(printed, c.line) << c.operation;
        // The line may carry the store's code and text, but not the bytes that were being saved.
        EXPECT_EQ(printed.find("secret"), std::string::npos);
    }
}

TEST(KeychainHelper, WithoutAStoreItUsesTheInstalledOne) {
    auto installed = std::make_unique<MemoryKeychainStore>();
    // Taken before the move: install() receives the pointer, while the object stays where it is
    // and can still be inspected.
    MemoryKeychainStore& store = *installed;
    KeychainStore::install(std::move(installed));
    KeychainHelper().save("bytes", "com.morvel.userId", "user");
    EXPECT_EQ(store.load("com.morvel.userId", "user").bytes, QByteArray("bytes"));
    KeychainStore::install(std::make_unique<MemoryKeychainStore>());
}

}  // namespace
