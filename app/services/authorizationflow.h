// One run of the OAuth 2 authorization-code flow with PKCE (RFC 7636, S256): the
// request address with a fresh state, nonce and code verifier, then, when the
// redirect comes back through the program's URL scheme, the code exchange at the
// token endpoint and the id token's checks. Ends once, through `done`.
#pragma once

#include "app/services/authstate.h"
#include "app/services/oauthtokenclient.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class AuthorizationFlow : public QObject {
    Q_OBJECT
public:
    struct Request {
        QUrl authorizationEndpoint;
        QUrl tokenEndpoint;
        QString clientId;
        QUrl redirect;
        QStringList scopes;
    };
    // A new auth state, or the error that ended the flow.
    using Done = std::function<void(std::optional<AuthState> state, const QString& error)>;

    AuthorizationFlow(Request request, Done done, QObject* parent = nullptr);

    // The address the browser opens.
    QUrl requestUrl() const;
    // Takes the redirect when it answers this flow's request (same address and state)
    // and the flow has not ended; the code exchange then follows.
    bool resume(const QUrl& redirect);
    // Ends a flow that has not ended (the browser could not be opened, say).
    void fail(const QString& error);

    const QString& state() const { return state_; }
    const QString& nonce() const { return nonce_; }
    const QString& codeVerifier() const { return codeVerifier_; }

    // base64url without padding of SHA-256(verifier).
    static QString codeChallenge(const QString& verifier);

private:
    void finish(std::optional<AuthState> state, const QString& error);
    void exchanged(const QJsonObject& authorizationResponse, std::optional<TokenResponse> response,
                   const QString& error);
    std::optional<QString> idTokenProblem(const QString& idToken) const;

    Request request_;
    Done done_;
    QString state_;
    QString nonce_;
    QString codeVerifier_;
    bool resumed_ = false;
    bool ended_ = false;
    OAuthTokenClient tokens_;
};
