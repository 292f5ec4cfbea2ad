// The authorization request, the redirect's checks and the code exchange.
#include "app/services/authorizationflow.h"

#include "app/services/jwtpayload.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrlQuery>

namespace {

// The URL alphabet without "=" padding can stand in a query unescaped, and it is the form PKCE
// prescribes for the challenge.
QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// 32 bytes are filled as 8 words of 4 bytes and give 43 characters. The size must stay a multiple
// of 4, or the last bytes would be left uninitialised.
QString randomText() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return base64Url(bytes);
}

bool sameAddress(const QUrl& a, const QUrl& b) {
    return a.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash) ==
           b.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

}  // namespace

// The three random texts are drawn once, so an object serves a single sign-in. tokens_ is built
// from the stored request_, because the parameter has been moved from.
AuthorizationFlow::AuthorizationFlow(Request request, Done done, QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      done_(std::move(done)),
      state_(randomText()),
      nonce_(randomText()),
      codeVerifier_(randomText()),
      tokens_(request_.tokenEndpoint, request_.clientId) {}

QString AuthorizationFlow::codeChallenge(const QString& verifier) {
    return base64Url(QCryptographicHash::hash(verifier.toLatin1(), QCryptographicHash::Sha256));
}

// Only the hash of the verifier leaves here; the verifier itself follows with the code exchange.
// The state has to come back in the redirect and the nonce in the id token, which is how later
// steps match answers to this request.
QUrl AuthorizationFlow::requestUrl() const {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), request_.clientId);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("redirect_uri"), request_.redirect.toString());
    query.addQueryItem(QStringLiteral("scope"), request_.scopes.join(u' '));
    query.addQueryItem(QStringLiteral("state"), state_);
    query.addQueryItem(QStringLiteral("nonce"), nonce_);
    query.addQueryItem(QStringLiteral("code_challenge"), codeChallenge(codeVerifier_));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    QUrl url = request_.authorizationEndpoint;
    url.setQuery(query);
    return url;
}

// False means the address is not for this flow and nothing has changed, so the flow keeps waiting.
// True means the redirect was taken, even when it carried an error.
bool AuthorizationFlow::resume(const QUrl& redirect) {
    if (resumed_ || ended_ || !sameAddress(redirect, request_.redirect)) return false;
    const QUrlQuery answer(redirect);
    // Compared before resumed_ is set, so an address with a foreign state does not use up the
    // flow.
    if (answer.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state_) return false;
    // From here on a second delivery of the same redirect is refused, also while the exchange is
    // still running.
    resumed_ = true;
    QJsonObject authorizationResponse;
    for (const auto& [name, value] : answer.queryItems(QUrl::FullyDecoded)) authorizationResponse.insert(name, value);
    const QString error = answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded);
    if (!error.isEmpty()) {
        // The description is meant for people and is preferred; the bare error code stands in when
        // there is none.
        const QString description = answer.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        finish(std::nullopt, description.isEmpty() ? error : description);
        return true;
    }
    const QString code = answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty()) {
        finish(std::nullopt, QStringLiteral("The sign-in answer holds no authorization code."));
        return true;
    }
    // The redirect address goes along because OAuth has the server compare it with the one in the
    // authorization request.
    tokens_.exchangeCode(code, codeVerifier_, request_.redirect,
                         [this, authorizationResponse](std::optional<TokenResponse> response, const QString& e) {
                             exchanged(authorizationResponse, std::move(response), e);
                         });
    return true;
}

// Ends the flow from outside. A token answer that arrives later is dropped by finish().
void AuthorizationFlow::fail(const QString& error) { finish(std::nullopt, error); }

void AuthorizationFlow::exchanged(const QJsonObject& authorizationResponse, std::optional<TokenResponse> response,
                                  const QString& error) {
    if (!response) return finish(std::nullopt, error);
    // The id token is optional in the response, so its claims are checked only when there is one.
    if (response->idToken) {
        if (auto problem = idTokenProblem(*response->idToken)) return finish(std::nullopt, *problem);
    }
    AuthState state;
    state.lastAuthorizationResponse = authorizationResponse;
    // OAuth lets a server leave the scope out when it granted what was asked, so the requested
    // scopes stand in.
    state.scope = response->scope ? response->scope : std::optional<QString>(request_.scopes.join(u' '));
    state.update(*response);
    finish(std::move(state), {});
}

// The claims that tie the id token to this request and this client. Its signature
// is left to the transport: the token came straight from the token endpoint.
std::optional<QString> AuthorizationFlow::idTokenProblem(const QString& idToken) const {
    const auto claims = decodeJWTPayload(idToken);
    if (!claims) return QStringLiteral("The id token cannot be read.");
    // A missing nonce reads as an empty string, which never equals the random one, so it is
    // refused as well.
    if (claims->value(QStringLiteral("nonce")).toString() != nonce_)
        return QStringLiteral("The id token answers another sign-in request.");
    const QJsonValue audience = claims->value(QStringLiteral("aud"));
    // The audience may be one string or a list. Another type converts to an empty array and so
    // fails the check.
    const bool ours = audience.isString() ? audience.toString() == request_.clientId
                                          : audience.toArray().contains(QJsonValue(request_.clientId));
    if (!ours) return QStringLiteral("The id token was issued for another client.");
    const QJsonValue expiry = claims->value(QStringLiteral("exp"));
    if (expiry.isDouble() && qint64(expiry.toDouble()) < QDateTime::currentSecsSinceEpoch())
        return QStringLiteral("The id token has expired.");
    return std::nullopt;
}

// The flag is set before the callback, so done_ runs at most once even if it calls back into
// fail() or resume().
void AuthorizationFlow::finish(std::optional<AuthState> state, const QString& error) {
    if (ended_) return;
    ended_ = true;
    if (done_) done_(std::move(state), error);
}
