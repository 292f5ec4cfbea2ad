// The desktop keychain's start-up copy: only preloaded items can be read, and a
// desktop without any keychain service says nothing and keeps one user.
#include "app/services/keychainhelper.h"
#include "app/services/qtkeychainstore.h"
#include "app/services/userid.h"
#include "app/services/usersettings.h"
#include "tests/support/debuglog.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

TEST(QtKeychainStore, ItemsThatWereNotPreloadedAreFailuresNotAbsences) {
    QtKeychainStore store;
    bool preloaded = false;
    store.preload({}, [&] { preloaded = true; });
    EXPECT_TRUE(preloaded);  // nothing to read: at once
    const KeychainLoad answer = store.load("com.morvel.userId", "user");
    EXPECT_FALSE(answer.bytes.has_value());
    ASSERT_TRUE(answer.failure.has_value());
    // Through the helper: nothing, so the identifier is not replaced unseen.
    EXPECT_EQ(KeychainHelper(store).load("com.morvel.userId", "user"), std::nullopt);
}

// A session bus that is not there: neither the Secret Service nor KWallet answers.
class NoKeychainService : public ::testing::Test {
protected:
    NoKeychainService() {
        if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus_ = bus;
        setenv("DBUS_SESSION_BUS_ADDRESS", qPrintable("unix:path=" + folder.filePath("no-bus")), 1);
    }
    ~NoKeychainService() override {
        if (savedBus_)
            setenv("DBUS_SESSION_BUS_ADDRESS", savedBus_->c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    struct Start {
        QString userId;
        bool newUser = false;
        std::string out;
        std::string err;
    };
    // One start as the program makes it: preload, the identifier, then the sign-in's read.
    Start start() {
        QtKeychainStore store;
        bool preloaded = false;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        store.preload({{"com.morvel.userId", "user"}, {"com.morvel.auth", "authState"}}, [&] { preloaded = true; });
        const bool ended = QTest::qWaitFor([&] { return preloaded; }, 30000);
        UserSettings settings{std::make_unique<QSettings>(folder.filePath("Morvel.conf"), QSettings::IniFormat)};
        const UserId user(store, settings);
        const auto signIn = KeychainHelper(store).load("com.morvel.auth", "authState");
        Start s{user.userId(), user.newUser(), testing::internal::GetCapturedStdout(),
                testing::internal::GetCapturedStderr()};
        EXPECT_TRUE(ended);
        EXPECT_FALSE(signIn.has_value());
        return s;
    }

    QTemporaryDir folder;

private:
    std::optional<std::string> savedBus_;
};

TEST_F(NoKeychainService, AStartSaysNothingAndTheUserStaysTheSame) {
    // Nobody signed in and nothing was stored: no error of the user's to tell.
    const Start first = start();
    EXPECT_TRUE(first.newUser);
    EXPECT_EQ(first.out, "") << "nothing on standard output";
    EXPECT_EQ(first.err, "") << "nothing on standard error";

    // Under the interface's diagnostics, one plain line.
    std::optional<Start> second;
    {
        zp::test::DebugLog app("app");
        second = start();
    }
    EXPECT_EQ(second->userId, first.userId);
    EXPECT_FALSE(second->newUser) << "no second user_activation";
    EXPECT_EQ(std::count(second->err.begin(), second->err.end(), '\n'), 1) << second->err;
    EXPECT_EQ(second->err.rfind("No keychain service answered (", 0), 0u) << second->err;

    // The identifier is no secret; nothing else went into the settings file.
    QSettings file(folder.filePath("Morvel.conf"), QSettings::IniFormat);
    EXPECT_EQ(file.allKeys(), QStringList{settingskeys::anonymousUserId});
}

}  // namespace
