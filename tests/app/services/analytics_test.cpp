// Analytics events against a local server: the request, the opt-out and how each
// answer is reported.
#include "app/services/analytics.h"
#include "app/services/usersettings.h"
#include "tests/support/debuglog.h"
#include "tests/support/localhttpserver.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zp::test::CannedReply;
using zp::test::LocalHttpServer;

class AnalyticsEvents : public ::testing::Test {
protected:
    // The lines checked here are the app layer's diagnostics: switched on.
    zp::test::DebugLog debugLog{"app"};
    QTemporaryDir folder;
    UserSettings settings{std::make_unique<QSettings>(folder.filePath("settings.ini"), QSettings::IniFormat)};
    LocalHttpServer server;

    OnlineSettings online(const QString& token = "c2VydmljZS10b2tlbi1mb3ItdGVzdHMxMjM=") const {
        OnlineSettings s;
        s.analytics = server.url("");
        s.serviceToken = token;
        return s;
    }
    // Sends one event and waits until its request has ended; returns what was printed.
    std::string sendAndWait(Analytics& analytics, const QString& event, const QString& user) {
        QSignalSpy ended(&analytics, &Analytics::requestEnded);
        testing::internal::CaptureStderr();
        analytics.send(event, user);
        const bool done = ended.wait(10000);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(done);
        return printed;
    }
};

TEST_F(AnalyticsEvents, PostsTheEventWithTheDeviceAndTheBearerToken) {
    server.reply({201, "{}"});
    Analytics analytics(online(), settings);
    EXPECT_EQ(sendAndWait(analytics, "app_activation", "ANON_0123/4567"), "");
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/event");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer c2VydmljZS10b2tlbi1mb3ItdGVzdHMxMjM=");
    // The three headers in the order they were added.
    QList<QByteArray> order;
    for (const auto& [name, value] : request.headers)
        if (name == "Content-Type" || name == "Accept" || name == "Authorization") order << name;
    EXPECT_EQ(order, (QList<QByteArray>{"Content-Type", "Accept", "Authorization"}));

    EXPECT_TRUE(request.body.contains("\"user\":\"ANON_0123/4567\"")) << request.body.toStdString();
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    EXPECT_EQ(body.keys(), (QStringList{"event", "properties", "user"}));
    EXPECT_EQ(body["event"], "app_activation");
    EXPECT_EQ(body["properties"].toObject().keys().size(), 13);
    EXPECT_EQ(body["properties"].toObject()["osName"], "Linux");
}

TEST_F(AnalyticsEvents, TheActivationEventsNameThemselves) {
    server.reply({200, "{}"});
    Analytics analytics(online(), settings);
    QSignalSpy ended(&analytics, &Analytics::requestEnded);
    analytics.sendUserActivation("ANON_A");
    analytics.sendAppActivation("ANON_A");
    while (ended.size() < 2) ASSERT_TRUE(ended.wait(10000));
    QStringList events;
    for (const auto& request : server.requests()) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        events << body["event"].toString();
        EXPECT_EQ(body["user"], "ANON_A");
    }
    events.sort();
    EXPECT_EQ(events, (QStringList{"app_activation", "user_activation"}));
}

TEST_F(AnalyticsEvents, AnsweredStatusesAndLostConnections) {
    struct Case {
        int status;
        std::string printed;
    };
    const Case cases[] = {
        {200, ""},
        {201, ""},
        {204, ""},
        {299, ""},
        {404, "Impossible to send analytics (bad response status)\n"},
        {400, "Impossible to send analytics (bad response status)\n"},
        {500, "Impossible to send analytics (bad response status)\n"},
    };
    for (const auto& c : cases) {
        LocalHttpServer answering;
        answering.reply({c.status, ""});
        OnlineSettings s = online();
        s.analytics = answering.url("");
        Analytics analytics(s, settings);
        EXPECT_EQ(sendAndWait(analytics, "app_activation", "ANON_A"), c.printed) << c.status;
        EXPECT_EQ(answering.requests().size(), 1);
    }
    Analytics analytics(online(), settings);
    server.close();
    const std::string printed = sendAndWait(analytics, "app_activation", "ANON_A");
    EXPECT_EQ(printed.rfind("Impossible to send analytics: ", 0), 0u) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

TEST_F(AnalyticsEvents, OptingOutSendsNothingFromTheNextEventOn) {
    server.reply({200, "{}"});
    Analytics analytics(online(), settings);
    settings.setValue(settingskeys::dontSendAnonymousFeedback, true);
    QSignalSpy ended(&analytics, &Analytics::requestEnded);
    testing::internal::CaptureStderr();
    analytics.sendUserActivation("ANON_A");
    settings.setValue(settingskeys::dontSendAnonymousFeedback, false);
    analytics.sendAppActivation("ANON_A");
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.front().front(), "app_activation");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(server.requests().front().body.contains("app_activation"));
}

TEST_F(AnalyticsEvents, EventAddresses) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://stats.example.com", "https://stats.example.com/api/event"},
        {"https://stats.example.com/", "https://stats.example.com/api/event"},
        {"https://example.com/stats/", "https://example.com/stats/api/event"},
        {"", ""},
        {"mailto:someone@example.com", ""},
        {"file:///tmp/events", ""},
    };
    for (auto [base, address] : cases) {
        OnlineSettings s;
        s.analytics = QUrl(base);
        EXPECT_EQ(Analytics(s, settings).eventAddress(), QUrl(address)) << base;
    }
}

TEST_F(AnalyticsEvents, NoServerNoTokenNoHeader) {
    // Off: nothing is sent and nothing printed.
    Analytics off(OnlineSettings{}, settings);
    testing::internal::CaptureStderr();
    off.sendAppActivation("ANON_A");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    server.reply({200, "{}"});
    Analytics tokenless(online(""), settings);
    sendAndWait(tokenless, "app_activation", "ANON_A");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().front().header("Authorization"), "");
}

}  // namespace
