// The sign-in model against a local token endpoint and an in-memory keychain:
// restoring, refreshing, signing out, the e-mail claim and the sign-in flow.
#include "app/services/authviewmodel.h"
#include "app/services/memorykeychainstore.h"
#include "tests/app/services/unsignedjwt.h"
#include "tests/support/debuglog.h"
#include "tests/support/localhttpserver.h"

#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

using zp::test::CannedReply;
using zp::test::LocalHttpServer;

const QString service = "com.morvel.auth";
const QString account = "authState";
const QString clientId = "k3v9q2m8x1c7b4n6z0p5w8r2t1";

class SignIn : public ::testing::Test {
protected:
    // The lines checked here are the app layer's diagnostics: switched on.
    zp::test::DebugLog debugLog{"app"};
    MemoryKeychainStore keychain;
    LocalHttpServer server;

    OnlineSettings online() const {
        OnlineSettings s;
        s.signIn = server.url("");
        s.oauthClientId = clientId;
        return s;
    }
    // Stores a sign-in whose access token expires `secondsLeft` from now.
    void store(qint64 secondsLeft, std::optional<QString> idToken, std::optional<QString> refreshToken = "refresh-1") {
        TokenResponse tokens;
        tokens.accessToken = "access-1";
        tokens.accessTokenExpirationDate = QDateTime::currentDateTimeUtc().addSecs(secondsLeft);
        tokens.idToken = std::move(idToken);
        tokens.refreshToken = refreshToken;
        AuthState state;
        state.scope = "openid email profile";
        state.update(tokens);
        state.refreshToken = refreshToken;
        keychain.save(service, account, state.archived());
    }
    static QByteArray tokenAnswer(const QString& access, std::optional<QString> idToken) {
        QJsonObject answer{{"access_token", access}, {"token_type", "Bearer"}, {"expires_in", 3600}};
        if (idToken) answer["id_token"] = *idToken;
        return QJsonDocument(answer).toJson(QJsonDocument::Compact);
    }
    static bool waitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 1000 && !condition(); ++i) QTest::qWait(10);
        return condition();
    }
};

TEST_F(SignIn, NothingStoredMeansSignedOutWithoutRequests) {
    AuthViewModel auth(keychain, online());
    EXPECT_FALSE(auth.isLoggedIn());
    EXPECT_EQ(auth.accessToken(), std::nullopt);
    EXPECT_EQ(auth.idToken(), std::nullopt);
    EXPECT_EQ(auth.userEmail(), std::nullopt);
    bool done = false;
    auth.asyncRefreshTokensIfNeeded([&] { done = true; });
    EXPECT_TRUE(done);  // at once
    bool outcome = true;
    auth.refreshTokensIfNeeded([&](bool obtained) { outcome = obtained; });
    EXPECT_FALSE(outcome);
    QTest::qWait(20);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SignIn, AFreshStoredSignInIsRestoredWithoutRequests) {
    store(3600, unsignedJwt({{"email", "ada@example.com"}, {"sub", "42"}}));
    AuthViewModel auth(keychain, online());
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(auth.accessToken(), "access-1");
    EXPECT_EQ(auth.userEmail(), "ada@example.com");
    bool done = false;
    auth.asyncRefreshTokensIfNeeded([&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SignIn, AnExpiringTokenIsRefreshedOnceForEveryoneAsking) {
    store(30, unsignedJwt({{"email", "ada@example.com"}}));
    server.reply({200, tokenAnswer("access-2", unsignedJwt({{"email", "ada@new.example.com"}}))});
    AuthViewModel auth(keychain, online());
    // Restored before any answer arrives.
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(auth.accessToken(), "access-1");
    int done = 0;
    auth.asyncRefreshTokensIfNeeded([&] { ++done; });
    auth.asyncRefreshTokensIfNeeded([&] { ++done; });
    ASSERT_TRUE(waitFor([&] { return done == 2; }));
    EXPECT_EQ(auth.accessToken(), "access-2");
    EXPECT_EQ(auth.userEmail(), "ada@new.example.com");
    EXPECT_TRUE(auth.isLoggedIn());
    ASSERT_EQ(server.requests().size(), 1);
    const auto& grant = server.requests().front();
    EXPECT_EQ(grant.method, "POST");
    EXPECT_EQ(grant.path, "/oauth2/token");
    EXPECT_EQ(grant.header("Content-Type"), "application/x-www-form-urlencoded");
    const QUrlQuery form(QString::fromLatin1(grant.body));
    EXPECT_EQ(form.queryItemValue("grant_type"), "refresh_token");
    EXPECT_EQ(form.queryItemValue("refresh_token"), "refresh-1");
    EXPECT_EQ(form.queryItemValue("client_id"), clientId);
    // The refreshed state lives in memory only: the keychain keeps the signed-in one.
    EXPECT_TRUE(keychain.load(service, account).bytes->contains("access-1"));
}

TEST_F(SignIn, AFailedRefreshKeepsTheTokensButSignsOut) {
    store(-10, unsignedJwt({{"email", "ada@example.com"}}));
    server.reply({400, R"({"error":"invalid_grant","error_description":"The refresh token has expired."})"});
    testing::internal::CaptureStderr();
    AuthViewModel auth(keychain, online());
    EXPECT_TRUE(auth.isLoggedIn());
    ASSERT_TRUE(waitFor([&] { return !auth.isLoggedIn(); }));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "Failed to refresh token: The refresh token has expired.\n");
    EXPECT_EQ(auth.accessToken(), "access-1");
    EXPECT_EQ(auth.userEmail(), "ada@example.com");
    EXPECT_EQ(printed.find("refresh-1"), std::string::npos);
}

TEST_F(SignIn, RefreshFailuresWithoutADescription) {
    struct Case {
        CannedReply reply;
        bool closed;
        std::string prefix;
    };
    const Case cases[] = {
        {{400, R"({"error":"invalid_client"})"}, false, "Failed to refresh token: invalid_client\n"},
        {{200, R"({"token_type":"Bearer"})"}, false,
         "Failed to refresh token: The token endpoint's answer holds no access token.\n"},
        {{}, true, "Failed to refresh token: "},
    };
    for (const auto& c : cases) {
        LocalHttpServer endpoint;
        endpoint.reply(c.reply);
        if (c.closed) endpoint.close();
        MemoryKeychainStore fresh;
        std::swap(keychain, fresh);
        store(0, std::nullopt);
        OnlineSettings s = online();
        s.signIn = endpoint.url("");
        testing::internal::CaptureStderr();
        AuthViewModel auth(keychain, s);
        const bool ended = waitFor([&] { return !auth.isLoggedIn(); });
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(ended);
        EXPECT_EQ(printed.rfind(c.prefix, 0), 0u) << printed;
    }
}

TEST_F(SignIn, ARefreshWithoutIdTokenClearsItAndKeepsTheEmail) {
    store(0, unsignedJwt({{"email", "ada@example.com"}}));
    server.reply({200, tokenAnswer("access-2", std::nullopt)});
    AuthViewModel auth(keychain, online());
    ASSERT_TRUE(waitFor([&] { return auth.accessToken() == QString("access-2"); }));
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(auth.idToken(), std::nullopt);
    EXPECT_EQ(auth.userEmail(), "ada@example.com");
}

TEST_F(SignIn, EmailClaimsThatAreNoText) {
    const QJsonObject claims[] = {{{"sub", "42"}}, {{"email", 42}}, {{"email", QJsonValue::Null}}};
    for (const auto& c : claims) {
        store(3600, unsignedJwt(c));
        AuthViewModel auth(keychain, online());
        EXPECT_TRUE(auth.isLoggedIn());
        EXPECT_EQ(auth.userEmail(), std::nullopt);
    }
    store(3600, QString("only-one-part"));
    EXPECT_EQ(AuthViewModel(keychain, online()).userEmail(), std::nullopt);
}

TEST_F(SignIn, WithoutARefreshTokenOrServerTheRefreshFails) {
    store(0, std::nullopt, std::nullopt);
    testing::internal::CaptureStderr();
    AuthViewModel noRefreshToken(keychain, online());
    EXPECT_FALSE(noRefreshToken.isLoggedIn());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to refresh token: No refresh token is available.\n");

    // The sign-in service off: no request and nothing printed.
    store(0, std::nullopt);
    testing::internal::CaptureStderr();
    AuthViewModel off(keychain, OnlineSettings{});
    EXPECT_FALSE(off.isLoggedIn());
    EXPECT_EQ(off.accessToken(), "access-1");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SignIn, AnUnreadableStoredSignInStaysStoredAndSignedOut) {
    keychain.save(service, account, "\x01\x02 not an archive");
    testing::internal::CaptureStderr();
    AuthViewModel auth(keychain, online());
    EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("Failed to unarchive authState: ", 0), 0u);
    EXPECT_FALSE(auth.isLoggedIn());
    EXPECT_TRUE(keychain.load(service, account).bytes.has_value());
    // An empty archive holds no sign-in and says nothing.
    keychain.save(service, account, "{}");
    testing::internal::CaptureStderr();
    AuthViewModel empty(keychain, online());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(empty.isLoggedIn());
    // Nor does an item with nothing in it.
    keychain.save(service, account, "");
    testing::internal::CaptureStderr();
    AuthViewModel nothing(keychain, online());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(nothing.isLoggedIn());
}

TEST_F(SignIn, SignOutForgetsEverythingForTheNextStartToo) {
    store(3600, unsignedJwt({{"email", "ada@example.com"}}));
    AuthViewModel auth(keychain, online());
    QSignalSpy changed(&auth, &AuthViewModel::changed);
    auth.signOut();
    EXPECT_FALSE(auth.isLoggedIn());
    EXPECT_EQ(auth.accessToken(), std::nullopt);
    EXPECT_EQ(auth.idToken(), std::nullopt);
    EXPECT_EQ(auth.userEmail(), std::nullopt);
    EXPECT_FALSE(auth.authState().has_value());
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(keychain.load(service, account).bytes, std::nullopt);
    EXPECT_FALSE(AuthViewModel(keychain, online()).isLoggedIn());
}

class SignInFlow : public SignIn {
protected:
    QList<QUrl> presented;
    std::unique_ptr<AuthViewModel> auth;

    void start() {
        auth = std::make_unique<AuthViewModel>(keychain, online());
        auth->setPresenter([this](const QUrl& url) {
            presented << url;
            return true;
        });
        auth->signIn();
    }
    QString idTokenFor(const AuthorizationFlow& flow, const QJsonValue& audience = clientId) const {
        return unsignedJwt({{"email", "ada@example.com"},
                            {"nonce", flow.nonce()},
                            {"aud", audience},
                            {"exp", QDateTime::currentSecsSinceEpoch() + 600}});
    }
    QUrl redirect(const QString& query) const { return QUrl("com.morvel://callback?" + query); }
};

TEST_F(SignInFlow, TheRequestCarriesPkceStateAndNonce) {
    start();
    ASSERT_EQ(presented.size(), 1);
    AuthorizationFlow* flow = auth->currentAuthorizationFlow();
    ASSERT_NE(flow, nullptr);
    const QUrl url = presented.front();
    EXPECT_EQ(url.adjusted(QUrl::RemoveQuery), server.url("/oauth2/authorize"));
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("client_id"), clientId);
    EXPECT_EQ(query.queryItemValue("response_type"), "code");
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded), "com.morvel://callback");
    EXPECT_EQ(query.queryItemValue("scope", QUrl::FullyDecoded), "openid email profile");
    EXPECT_EQ(query.queryItemValue("state"), flow->state());
    EXPECT_EQ(query.queryItemValue("nonce"), flow->nonce());
    EXPECT_EQ(query.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(query.queryItemValue("code_challenge"), AuthorizationFlow::codeChallenge(flow->codeVerifier()));
    EXPECT_GE(flow->codeVerifier().size(), 43);
    // base64url of SHA-256 without padding, as worked out by another tool.
    EXPECT_EQ(AuthorizationFlow::codeChallenge("dBjftJeZ4CVP-mB92K27uhbFW7HHtYyPz0K5mMgJ0Uw"),
              "gfCaNN38BWiEwS5DvKEWVrmEuwJj1ku_08eJO2FMH-g");
    // Each sign-in draws its own.
    auth->signIn();
    EXPECT_NE(auth->currentAuthorizationFlow()->state(), flow->state());
    EXPECT_NE(auth->currentAuthorizationFlow()->codeVerifier(), flow->codeVerifier());
}

TEST_F(SignInFlow, TheRedirectCompletesTheSignInAndStoresIt) {
    start();
    AuthorizationFlow* flow = auth->currentAuthorizationFlow();
    ASSERT_NE(flow, nullptr);
    server.reply({200, tokenAnswer("access-9", idTokenFor(*flow))});
    // Redirects that are not this flow's are refused and change nothing.
    EXPECT_FALSE(auth->resumeAuthorizationFlow(redirect("code=c&state=other")));
    EXPECT_FALSE(auth->resumeAuthorizationFlow(QUrl("com.morvel://elsewhere?code=c&state=" + flow->state())));
    EXPECT_EQ(auth->currentAuthorizationFlow(), flow);

    const QString verifier = flow->codeVerifier();
    EXPECT_TRUE(auth->resumeAuthorizationFlow(redirect("code=the-code&state=" + flow->state())));
    EXPECT_EQ(auth->currentAuthorizationFlow(), nullptr);
    ASSERT_TRUE(waitFor([&] { return auth->isLoggedIn(); }));
    EXPECT_EQ(auth->accessToken(), "access-9");
    EXPECT_EQ(auth->userEmail(), "ada@example.com");
    ASSERT_EQ(server.requests().size(), 1);
    const QUrlQuery form(QString::fromLatin1(server.requests().front().body));
    EXPECT_EQ(form.queryItemValue("grant_type"), "authorization_code");
    EXPECT_EQ(form.queryItemValue("code"), "the-code");
    EXPECT_EQ(form.queryItemValue("code_verifier"), verifier);
    EXPECT_EQ(form.queryItemValue("redirect_uri", QUrl::FullyDecoded), "com.morvel://callback");
    EXPECT_EQ(form.queryItemValue("client_id"), clientId);

    // The next start restores it.
    AuthViewModel next(keychain, online());
    EXPECT_TRUE(next.isLoggedIn());
    EXPECT_EQ(next.accessToken(), "access-9");
    // With no flow running a redirect is ignored.
    EXPECT_FALSE(next.resumeAuthorizationFlow(redirect("code=c&state=s")));
}

TEST_F(SignInFlow, AFailedSignInLeavesThePreviousOneAsItWas) {
    struct Case {
        std::function<QString(const AuthorizationFlow&)> query;
        CannedReply reply;
        std::string printed;
    };
    const Case cases[] = {
        {[](const AuthorizationFlow& f) { return "error=access_denied&state=" + f.state(); }, {},
         "Auth error: access_denied\n"},
        {[](const AuthorizationFlow& f) { return "state=" + f.state(); }, {},
         "Auth error: The sign-in answer holds no authorization code.\n"},
        {[](const AuthorizationFlow& f) { return "code=c&state=" + f.state(); },
         {400, R"({"error":"invalid_grant"})"}, "Auth error: invalid_grant\n"},
        {[](const AuthorizationFlow& f) { return "code=c&state=" + f.state(); },
         {200, tokenAnswer("access-9", unsignedJwt({{"nonce", "someone else's"}, {"aud", clientId}}))},
         "Auth error: The id token answers another sign-in request.\n"},
    };
    for (const auto& c : cases) {
        MemoryKeychainStore fresh;
        std::swap(keychain, fresh);
        store(3600, unsignedJwt({{"email", "before@example.com"}}));
        LocalHttpServer endpoint;
        endpoint.reply(c.reply);
        OnlineSettings s = online();
        s.signIn = endpoint.url("");
        AuthViewModel model(keychain, s);
        model.setPresenter([](const QUrl&) { return true; });
        model.signIn();
        const QByteArray before = *keychain.load(service, account).bytes;
        QPointer<AuthorizationFlow> flow = model.currentAuthorizationFlow();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(model.resumeAuthorizationFlow(redirect(c.query(*flow))));
        EXPECT_TRUE(waitFor([&] { return flow.isNull(); }));  // an ended flow goes
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.printed);
        EXPECT_TRUE(model.isLoggedIn());
        EXPECT_EQ(model.userEmail(), "before@example.com");
        EXPECT_EQ(keychain.load(service, account).bytes, before);
    }
}

TEST_F(SignInFlow, NoPresenterOrBrowserNoSheet) {
    AuthViewModel model(keychain, online());
    model.signIn();  // nothing to present with
    EXPECT_EQ(model.currentAuthorizationFlow(), nullptr);

    model.setPresenter([](const QUrl&) { return false; });
    testing::internal::CaptureStderr();
    model.signIn();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Auth error: The sign-in page could not be opened.\n");
    EXPECT_FALSE(model.isLoggedIn());
}

}  // namespace
