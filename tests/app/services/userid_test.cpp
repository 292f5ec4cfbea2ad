// The anonymous identifier across runs: made and stored once, read back later, and
// what happens when the keychain holds something odd or refuses the save.
#include "app/services/memorykeychainstore.h"
#include "app/services/userid.h"
#include "tests/app/services/failingkeychainstore.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString service = "com.morvel.userId";
const QString account = "user";
const QRegularExpression anonymousForm("^ANON_[0-9A-F]{32}$");

TEST(UserId, TheFirstRunMakesAndStoresTheIdentifierLaterRunsReadIt) {
    MemoryKeychainStore keychain;
    const UserId first(keychain);
    EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch()) << first.userId().toStdString();
    EXPECT_TRUE(first.newUser());
    EXPECT_EQ(keychain.load(service, account).bytes, first.userId().toUtf8());
    EXPECT_EQ(keychain.load(service, account).bytes->size(), 37);

    const UserId second(keychain);
    EXPECT_EQ(second.userId(), first.userId());
    EXPECT_FALSE(second.newUser());
    EXPECT_EQ(keychain.itemCount(), 1u);
}

TEST(UserId, AnyStoredTextIsUsedAsItStands) {
    for (const QByteArray& stored : {QByteArray("legacy-identifier"), QByteArray(""), QByteArray("ANON_ä/ß")}) {
        MemoryKeychainStore keychain;
        keychain.save(service, account, stored);
        const UserId user(keychain);
        EXPECT_EQ(user.userId(), QString::fromUtf8(stored));
        EXPECT_FALSE(user.newUser());
    }
}

TEST(UserId, UnreadableBytesGiveAnUnstoredIdentifierPerRun) {
    for (const QByteArray& stored : {QByteArray("\xff\xfe"), QByteArray("ANON_\xc3"), QByteArray("\xed\xa0\x80")}) {
        MemoryKeychainStore keychain;
        keychain.save(service, account, stored);
        const UserId first(keychain);
        const UserId second(keychain);
        EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch());
        EXPECT_FALSE(first.newUser());
        EXPECT_NE(first.userId(), second.userId());
        EXPECT_EQ(keychain.load(service, account).bytes, stored);  // left where it was
    }
}

TEST(UserId, ARefusedSaveStillGivesANewUserThisRun) {
    FailingKeychainStore keychain({-34018, "A required entitlement isn't present."});
    testing::internal::CaptureStdout();
    const UserId first(keychain);
    const UserId second(keychain);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(first.newUser());
    EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch());
    EXPECT_NE(first.userId(), second.userId());
    EXPECT_EQ(keychain.saves, 2);
    EXPECT_NE(printed.find("🔴 Keychain load error: -34018 "), std::string::npos) << printed;
    EXPECT_NE(printed.find("🔴 Keychain save error: -34018 "), std::string::npos) << printed;
    EXPECT_EQ(printed.find(first.userId().toStdString()), std::string::npos);
}

}  // namespace
