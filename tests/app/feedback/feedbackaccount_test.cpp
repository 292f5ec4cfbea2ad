// A report sent through the controller's own sign-in model and identifier: signed
// out it goes anonymously with the installation's identifier; with a sign-in kept
// in the (in-memory) keychain it goes to "/feedback" with that access token.
#include "app/feedback/feedbackaccount.h"
#include "app/feedback/feedbackviewmodel.h"
#include "app/services/authstate.h"
#include "app/services/keychainstore.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/localhttpserver.h"
#include "tests/support/recordingenginecalls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString authService = "com.morvel.auth", authAccount = "authState";

class FeedbackAccountTest : public ::testing::Test {
protected:
    ~FeedbackAccountTest() override { KeychainStore::installed().remove(authService, authAccount); }

    // A sign-in whose access token stays fresh for an hour, as an earlier run kept it.
    static void keepSignIn(QString const& accessToken) {
        TokenResponse tokens;
        tokens.accessToken = accessToken;
        tokens.accessTokenExpirationDate = QDateTime::currentDateTimeUtc().addSecs(3600);
        tokens.refreshToken = "refresh-1";
        AuthState state;
        state.update(tokens);
        state.refreshToken = "refresh-1";
        KeychainStore::installed().save(authService, authAccount, state.archived());
    }
    // Submits "Export fails" through the controller; the request the server got.
    zp::test::ReceivedRequest submitThrough(ZephanControl& control) {
        FeedbackService service;
        service.api = server.url("/api");
        service.serviceToken = "configured-token";
        FeedbackViewModel model(service);
        model.setFeedback({"Export fails", "", "", FeedbackType::other});
        std::optional<bool> answered;
        model.submit(feedbackAccountOf(control), [&](bool a) { answered = a; });
        QElapsedTimer clock;
        clock.start();
        while (!answered && clock.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(answered, true);
        return server.requests().value(server.requests().size() - 1);
    }

    zp::test::LocalHttpServer server;
    zp::test::RecordingEngineCalls engine;
};

TEST_F(FeedbackAccountTest, SignedOutTheReportIsAnonymousWithTheInstallationsIdentifier) {
    ZephanControl control{engine};
    const FeedbackAccount account = feedbackAccountOf(control);
    EXPECT_EQ(account.accessToken(), std::nullopt);
    EXPECT_EQ(account.userId(), control.userId().userId());
    const auto request = submitThrough(control);
    EXPECT_EQ(request.path, "/api/feedback_email");
    EXPECT_EQ(request.header("Authorization"), "Bearer configured-token");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object()["userid"].toString(), control.userId().userId());
}

TEST_F(FeedbackAccountTest, AKeptSignInSendsTheReportWithItsAccessToken) {
    keepSignIn("access-1");
    ZephanControl control{engine};
    ASSERT_TRUE(control.authViewModel().isLoggedIn());
    const auto request = submitThrough(control);
    EXPECT_EQ(request.path, "/api/feedback");
    EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
    EXPECT_EQ(QJsonDocument::fromJson(request.body).object()["userid"].toString(), control.userId().userId());
}

}  // namespace
