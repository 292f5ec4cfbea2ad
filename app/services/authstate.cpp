// The sign-in state's archive and its token bookkeeping.
#include "app/services/authstate.h"

#include <QJsonDocument>

namespace {

// A missing key, a null and a value of another type all read as none; an empty string still counts
// as a value.
std::optional<QString> text(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// None leaves the key out instead of writing a null, and text() reads the missing key back as
// none.
void put(QJsonObject& json, const char* key, const std::optional<QString>& value) {
    if (value) json.insert(QLatin1String(key), *value);
}

}  // namespace

QJsonObject TokenResponse::toJson() const {
    QJsonObject json;
    put(json, "accessToken", accessToken);
    // Converted to UTC first, so the archived text names the same instant if the time zone changes
    // between runs.
    if (accessTokenExpirationDate)
        json.insert(QStringLiteral("accessTokenExpirationDate"),
                    accessTokenExpirationDate->toUTC().toString(Qt::ISODateWithMs));
    put(json, "idToken", idToken);
    put(json, "refreshToken", refreshToken);
    put(json, "scope", scope);
    json.insert(QStringLiteral("tokenType"), tokenType);
    return json;
}

TokenResponse TokenResponse::fromJson(const QJsonObject& json) {
    TokenResponse response;
    response.accessToken = text(json, "accessToken");
    if (auto date = text(json, "accessTokenExpirationDate")) {
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODateWithMs);
        // An unreadable date is dropped without failing the rest; accessTokenIsFresh() then treats
        // the expiry as unknown.
        if (parsed.isValid()) response.accessTokenExpirationDate = parsed;
    }
    response.idToken = text(json, "idToken");
    response.refreshToken = text(json, "refreshToken");
    response.scope = text(json, "scope");
    response.tokenType = json.value(QStringLiteral("tokenType")).toString();
    return response;
}

// Reads the endpoint's snake_case keys, while fromJson() reads the camelCase keys of the archive,
// so the two can't stand in for each other.
std::optional<TokenResponse> TokenResponse::fromEndpointAnswer(const QJsonObject& answer, const QDateTime& now) {
    TokenResponse response;
    response.accessToken = text(answer, "access_token");
    if (!response.accessToken || response.accessToken->isEmpty()) return std::nullopt;
    const QJsonValue expiresIn = answer.value(QStringLiteral("expires_in"));
    // The answer gives a lifetime in seconds, kept here as a point in time: 3600 received at
    // 12:00:00 becomes 13:00:00. Fractions are cut off, and a lifetime sent as a string leaves the
    // expiry unknown.
    if (expiresIn.isDouble()) response.accessTokenExpirationDate = now.addSecs(qint64(expiresIn.toDouble()));
    response.idToken = text(answer, "id_token");
    response.refreshToken = text(answer, "refresh_token");
    response.scope = text(answer, "scope");
    response.tokenType = answer.value(QStringLiteral("token_type")).toString();
    return response;
}

bool AuthState::accessTokenIsFresh(const QDateTime& now) const {
    if (needsTokenRefresh || !lastTokenResponse || !lastTokenResponse->accessToken) return false;
    const auto& expiry = lastTokenResponse->accessTokenExpirationDate;
    // secsTo() is negative once the expiry has passed, so one comparison covers expired and nearly
    // expired tokens: 61 seconds left is fresh, 60 is not.
    return !expiry || now.secsTo(*expiry) > 60;
}

// The answer replaces lastTokenResponse whole, so an id token it lacks is not carried over. The
// refresh token is filled in before storing, which keeps the copy in the response equal to the one
// in the state. A missing scope leaves the state's scope as it was.
void AuthState::update(const TokenResponse& response) {
    TokenResponse kept = response;
    if (!kept.refreshToken) kept.refreshToken = refreshToken;
    refreshToken = kept.refreshToken;
    if (kept.scope) scope = kept.scope;
    // Moved last, because the lines above still read from it.
    lastTokenResponse = std::move(kept);
    needsTokenRefresh = false;
}

QByteArray AuthState::archived() const {
    QJsonObject json;
    if (lastAuthorizationResponse) json.insert(QStringLiteral("lastAuthorizationResponse"), *lastAuthorizationResponse);
    if (lastTokenResponse) json.insert(QStringLiteral("lastTokenResponse"), lastTokenResponse->toJson());
    if (authorizationError)
        json.insert(QStringLiteral("authorizationError"),
                    QJsonObject{{QStringLiteral("domain"), authorizationError->domain},
                                {QStringLiteral("code"), authorizationError->code}});
    put(json, "scope", scope);
    put(json, "refreshToken", refreshToken);
    // Written unconditionally, so an archive made here has at least one key and is never taken for
    // the empty object that unarchive() treats as no sign-in.
    json.insert(QStringLiteral("needsTokenRefresh"), needsTokenRefresh);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

UnarchivedAuthState AuthState::unarchive(const QByteArray& bytes) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return {std::nullopt, QStringLiteral("The stored sign-in isn't in the correct format.")};
    const QJsonObject json = document.object();
    if (json.isEmpty()) return {};
    AuthState state;
    // An entry of the wrong type is skipped like a missing one; only bytes that aren't a JSON
    // object are reported as an error.
    if (json.value(QStringLiteral("lastAuthorizationResponse")).isObject())
        state.lastAuthorizationResponse = json.value(QStringLiteral("lastAuthorizationResponse")).toObject();
    if (json.value(QStringLiteral("lastTokenResponse")).isObject())
        state.lastTokenResponse = TokenResponse::fromJson(json.value(QStringLiteral("lastTokenResponse")).toObject());
    if (json.value(QStringLiteral("authorizationError")).isObject()) {
        const QJsonObject error = json.value(QStringLiteral("authorizationError")).toObject();
        state.authorizationError = AuthorizationError{error.value(QStringLiteral("domain")).toString(),
                                                      error.value(QStringLiteral("code")).toInt()};
    }
    state.scope = text(json, "scope");
    state.refreshToken = text(json, "refreshToken");
    state.needsTokenRefresh = json.value(QStringLiteral("needsTokenRefresh")).toBool();
    return {std::move(state), std::nullopt};
}
