// The anonymous identifier across runs: made and stored once, read back later, and
// what happens when the keychain holds something odd, refuses the save or cannot be
// used at all.
#include "app/services/memorykeychainstore.h"
#include "app/services/userid.h"
#include "app/services/usersettings.h"
#include "tests/app/services/failingkeychainstore.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString service = "com.morvel.userId";
const QString account = "user";
const QRegularExpression anonymousForm("^ANON_[0-9A-F]{32}$");

class UserIdTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
};

TEST_F(UserIdTest, TheFirstRunMakesAndStoresTheIdentifierLaterRunsReadIt) {
    MemoryKeychainStore keychain;
    const UserId first(keychain, settings);
    EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch()) << first.userId().toStdString();
    EXPECT_TRUE(first.newUser());
    EXPECT_EQ(keychain.load(service, account).bytes, first.userId().toUtf8());
    EXPECT_EQ(keychain.load(service, account).bytes->size(), 37);

    const UserId second(keychain, settings);
    EXPECT_EQ(second.userId(), first.userId());
    EXPECT_FALSE(second.newUser());
    EXPECT_EQ(keychain.itemCount(), 1u);
    EXPECT_FALSE(settings.contains(settingskeys::anonymousUserId)) << "the keychain holds it";
}

TEST_F(UserIdTest, AnyStoredTextIsUsedAsItStands) {
    for (const QByteArray& stored : {QByteArray("legacy-identifier"), QByteArray(""), QByteArray("ANON_ä/ß")}) {
        MemoryKeychainStore keychain;
        keychain.save(service, account, stored);
        const UserId user(keychain, settings);
        EXPECT_EQ(user.userId(), QString::fromUtf8(stored));
        EXPECT_FALSE(user.newUser());
    }
}

TEST_F(UserIdTest, UnreadableBytesGiveAnUnstoredIdentifierPerRun) {
    for (const QByteArray& stored : {QByteArray("\xff\xfe"), QByteArray("ANON_\xc3"), QByteArray("\xed\xa0\x80")}) {
        MemoryKeychainStore keychain;
        keychain.save(service, account, stored);
        const UserId first(keychain, settings);
        const UserId second(keychain, settings);
        EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch());
        EXPECT_FALSE(first.newUser());
        EXPECT_NE(first.userId(), second.userId());
        EXPECT_EQ(keychain.load(service, account).bytes, stored);  // left where it was
    }
}

TEST_F(UserIdTest, ARefusedSaveStillGivesANewUserThisRun) {
    FailingKeychainStore keychain({-34018, "A required entitlement isn't present."}, std::nullopt, false);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const UserId first(keychain, settings);
    const UserId second(keychain, settings);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.newUser());
    EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch());
    EXPECT_NE(first.userId(), second.userId());
    EXPECT_EQ(keychain.saves, 2);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "🔴 Keychain save error: -34018 A required entitlement isn't present.\n"
                   "🔴 Keychain save error: -34018 A required entitlement isn't present.\n");
}

TEST_F(UserIdTest, WithoutAKeychainTheSettingsKeepOneUser) {
    FailingKeychainStore keychain({7, ""});
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const UserId first(keychain, settings);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(first.newUser());
    EXPECT_TRUE(anonymousForm.match(first.userId()).hasMatch());
    EXPECT_EQ(keychain.saves, 0) << "not offered to a keychain that cannot be read";
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "🔴 Keychain load error: 7 Unknown error\n");
    EXPECT_EQ(err.find(first.userId().toStdString()), std::string::npos);

    // The next start reads the settings file afresh.
    UserSettings reopened{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    testing::internal::CaptureStderr();
    const UserId second(keychain, reopened);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(second.userId(), first.userId());
    EXPECT_FALSE(second.newUser()) << "no second user_activation";
}

// The settings file is anyone's to edit: a text there that is not an identifier this
// program made (a megabyte of it, say) is neither taken nor printed, but replaced.
TEST_F(UserIdTest, ATextOfAnotherFormInTheSettingsIsReplaced) {
    const QString wrong[] = {QString(1 << 20, u'A'), "ANON_0123456789ABCDEF0123456789ABCDE",
                             "ANON_0123456789abcdef0123456789abcdef", "ANON_0123456789ABCDEF0123456789ABCDEF\n",
                             " ANON_0123456789ABCDEF0123456789ABCDEF", "legacy-identifier"};
    for (bool keychainWorks : {false, true}) {
        for (QString const& stored : wrong) {
            SCOPED_TRACE(stored.left(40).toStdString() + (keychainWorks ? " with a keychain" : " without one"));
            settings.setValue(settingskeys::anonymousUserId, stored);
            FailingKeychainStore failing({7, ""});
            MemoryKeychainStore working;
            KeychainStore& keychain = keychainWorks ? static_cast<KeychainStore&>(working) : failing;
            testing::internal::CaptureStderr();
            const UserId user(keychain, settings);
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_TRUE(anonymousForm.match(user.userId()).hasMatch()) << user.userId().left(40).toStdString();
            EXPECT_TRUE(user.newUser());
            EXPECT_LT(err.size(), 200u);
            if (keychainWorks) {
                EXPECT_EQ(working.load(service, account).bytes, user.userId().toUtf8());
            } else {
                EXPECT_EQ(settings.text(settingskeys::anonymousUserId), user.userId()) << "kept for the next run";
            }
        }
    }
}

TEST_F(UserIdTest, AnIdentifierKeptInTheSettingsStaysWhenAKeychainAppears) {
    settings.setValue(settingskeys::anonymousUserId, "ANON_0123456789ABCDEF0123456789ABCDEF");
    MemoryKeychainStore keychain;
    const UserId user(keychain, settings);
    EXPECT_EQ(user.userId(), "ANON_0123456789ABCDEF0123456789ABCDEF");
    EXPECT_FALSE(user.newUser());
}

}  // namespace
