// Tokens, grants and reports go over https only; plain http is taken for this
// computer alone. A local server stands in as the HTTP proxy of every request, so
// whatever would leave in the clear for another computer arrives there.
#include "app/services/analytics.h"
#include "app/services/oauthtokenclient.h"
#include "app/services/onlinesettings.h"
#include "app/services/serviceaddress.h"
#include "app/services/usersettings.h"
#include "tests/support/localhttpserver.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

using zp::test::LocalHttpServer;

TEST(ServiceAddress, HttpsAnywhereHttpOnlyToThisComputer) {
    struct Row {
        const char* address;
        bool secure;
    };
    const Row rows[] = {
        {"https://api.example.test", true},        {"https://10.0.0.5:8443/v1", true},
        {"http://127.0.0.1:8080", true},           {"http://127.8.9.1", true},
        {"http://localhost:8080/api", true},       {"http://LOCALHOST", true},
        {"http://[::1]:8080", true},               {"http://api.example.test", false},
        {"http://10.0.0.5:8080", false},           {"http://127.0.0.1.example.test", false},
        {"http://localhost.example.test", false},  {"ftp://127.0.0.1", false},
        {"file:///tmp/feedback", false},           {"https://", false},
        {"api.example.test", false},               {"", false},
    };
    for (const Row& row : rows) EXPECT_EQ(isSecureServiceAddress(QUrl(row.address)), row.secure) << row.address;
}

TEST(ServiceAddress, PlainHttpSettingsAreRefusedWithOneLine) {
    setenv("MORVEL_API_URL", "http://api.example.test/v1", 1);
    setenv("MORVEL_ANALYTICS_URL", "http://user:secret@analytics.example.test", 1);
    setenv("MORVEL_SIGNIN_URL", "https://signin.example.test", 1);
    setenv("MORVEL_FEED_URL", "http://localhost:8080/feed", 1);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const OnlineSettings s = OnlineSettings::fromBuildAndEnvironment();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* name : {"MORVEL_API_URL", "MORVEL_ANALYTICS_URL", "MORVEL_SIGNIN_URL", "MORVEL_FEED_URL"})
        unsetenv(name);
    EXPECT_TRUE(s.api.isEmpty());
    EXPECT_TRUE(s.analytics.isEmpty());
    EXPECT_EQ(s.signIn, QUrl("https://signin.example.test"));
    EXPECT_EQ(s.feed, QUrl("http://localhost:8080/feed"));
    EXPECT_EQ(out, "");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("MORVEL_API_URL refused"), std::string::npos) << err;
    EXPECT_NE(err.find("MORVEL_ANALYTICS_URL refused"), std::string::npos) << err;
    EXPECT_EQ(err.find("secret"), std::string::npos) << "no credential in the line";
}

class ClearTextProxy : public ::testing::Test {
protected:
    ClearTextProxy() {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.url().port()));
    }
    ~ClearTextProxy() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }

    // Gives requests that would be sent time to arrive.
    void settle() {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    LocalHttpServer proxy;
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
};

TEST_F(ClearTextProxy, TheProxyReceivesWhatIsSentToAnotherComputer) {
    // The check of the check: a request to another computer does pass the proxy.
    QNetworkAccessManager network;
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl("http://elsewhere.example.test/page"))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests()[0].path, "http://elsewhere.example.test/page");
}

TEST_F(ClearTextProxy, NoEventReportOrGrantLeavesOverPlainHttp) {
    OnlineSettings online;
    online.analytics = QUrl("http://analytics.example.test");
    online.serviceToken = "c2VydmljZS10b2tlbi1mb3ItdGVzdHMxMjM=";
    Analytics analytics(online, settings);
    analytics.send("app_activation", "ANON_1");

    OAuthTokenClient tokens(QUrl("http://signin.example.test/oauth2/token"), "client");
    std::optional<QString> refused;
    tokens.refresh("refresh-grant", [&](std::optional<TokenResponse> response, const QString& error) {
        EXPECT_FALSE(response);
        refused = error;
    });
    settle();
    EXPECT_TRUE(proxy.requests().isEmpty()) << proxy.requests().value(0).path.toStdString();
    ASSERT_TRUE(refused.has_value()) << "the refresh still ends";
    EXPECT_FALSE(refused->isEmpty());
}

}  // namespace
