// The user's sign-in with the OAuth 2 / OpenID Connect server: restores the state
// an earlier sign-in archived in the keychain ("com.morvel.auth" / "authState"),
// keeps its tokens fresh with refresh-token grants, publishes the id token, the
// access token and the e-mail claim, and forgets it all on sign-out. The sign-in
// itself opens the request in the user's browser; the redirect comes back through
// the "com.morvel" URL scheme. Tokens are never printed. Main thread only.
#pragma once

#include "app/services/authorizationflow.h"
#include "app/services/authstate.h"
#include "app/services/keychainstore.h"
#include "app/services/oauthtokenclient.h"
#include "app/services/onlinesettings.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

class AuthViewModel : public QObject {
    Q_OBJECT
public:
    // Restores the stored sign-in and starts a refresh. Reads settings.signIn and
    // settings.oauthClientId; an empty sign-in address turns every request off.
    explicit AuthViewModel(const OnlineSettings& settings = {}, QObject* parent = nullptr)
        : AuthViewModel(KeychainStore::installed(), settings, parent) {}
    AuthViewModel(KeychainStore& keychain, const OnlineSettings& settings, QObject* parent = nullptr);
    ~AuthViewModel() override;

    bool isLoggedIn() const { return isLoggedIn_; }
    std::optional<QString> idToken() const { return idToken_; }
    std::optional<QString> accessToken() const { return accessToken_; }
    std::optional<QString> userEmail() const { return userEmail_; }
    const std::optional<AuthState>& authState() const { return authState_; }
    AuthorizationFlow* currentAuthorizationFlow() const { return currentAuthorizationFlow_; }

    // Shows the sign-in request to the user (the desktop's browser); true when it could.
    // Without one, signIn() presents nothing.
    void setPresenter(std::function<bool(const QUrl&)> present) { present_ = std::move(present); }

    void signIn();
    void signOut();
    // Fresh tokens when they are needed; completion gets whether an access token was obtained.
    void refreshTokensIfNeeded(std::function<void(bool)> completion);
    // As above; `done` runs when the refresh has ended, at once when none is needed.
    // The outcome is isLoggedIn().
    void asyncRefreshTokensIfNeeded(std::function<void()> done);
    // Publishes the "email" claim of the id token when it is text.
    void updateUserEmail();
    // The redirect hand-off: true when the running flow took the URL (and is then
    // no longer current).
    bool resumeAuthorizationFlow(const QUrl& redirect);

signals:
    void changed();

private:
    using FreshTokens = std::function<void(std::optional<QString> access, std::optional<QString> id,
                                           std::optional<QString> error)>;
    void withFreshTokens(FreshTokens action);
    void refreshEnded(std::optional<TokenResponse> response, const QString& error);
    void signInEnded(std::optional<AuthState> state, const QString& error);
    void publishTokens();
    QUrl endpoint(const char* path) const;

    KeychainStore& keychain_;
    QUrl server_;
    QString clientId_;
    bool isLoggedIn_ = false;
    std::optional<QString> idToken_;
    std::optional<QString> accessToken_;
    std::optional<QString> userEmail_;
    std::optional<AuthState> authState_;
    QPointer<AuthorizationFlow> currentAuthorizationFlow_;
    std::function<bool(const QUrl&)> present_;
    OAuthTokenClient tokens_;
    // Actions waiting for the one refresh grant in flight.
    std::vector<FreshTokens> waiting_;
};
