// The OAuth 2 sign-in as it is kept between runs: the last authorization and token
// responses, the refresh token, the scope and whether a refresh was asked for.
// Archived whole as JSON bytes for the keychain; nothing here is ever printed.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

struct TokenResponse {
    std::optional<QString> accessToken;
    std::optional<QDateTime> accessTokenExpirationDate;
    std::optional<QString> idToken;
    std::optional<QString> refreshToken;
    std::optional<QString> scope;
    QString tokenType;

    QJsonObject toJson() const;
    static TokenResponse fromJson(const QJsonObject& json);
    // The token endpoint's answer received at `now`; none without an access token.
    static std::optional<TokenResponse> fromEndpointAnswer(const QJsonObject& answer, const QDateTime& now);
};

struct AuthorizationError {
    QString domain;
    int code = 0;
};

struct UnarchivedAuthState;

struct AuthState {
    std::optional<QJsonObject> lastAuthorizationResponse;
    std::optional<TokenResponse> lastTokenResponse;
    std::optional<AuthorizationError> authorizationError;
    std::optional<QString> scope;
    std::optional<QString> refreshToken;
    bool needsTokenRefresh = false;

    // Its access token may be used as it is: no refresh asked for, and an expiry more
    // than 60 seconds after `now` (or none known).
    bool accessTokenIsFresh(const QDateTime& now) const;
    // A grant's answer: a refresh token it lacks keeps the one held.
    void update(const TokenResponse& response);

    QByteArray archived() const;
    // An empty archive gives neither a state nor an error.
    static UnarchivedAuthState unarchive(const QByteArray& bytes);
};

struct UnarchivedAuthState {
    std::optional<AuthState> state;
    std::optional<QString> error;  // the bytes are no archive
};
