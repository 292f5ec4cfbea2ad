// Restore, refresh, sign-in, sign-out and the e-mail claim.
#include "app/services/authviewmodel.h"

#include "app/services/jwtpayload.h"
#include "app/services/keychainhelper.h"
#include "app/services/serviceline.h"

#include <memory>

namespace {

// Service and account together locate the stored item for load, save and remove; changing either
// leaves earlier sign-ins unfound.
const QString keychainService = QStringLiteral("com.morvel.auth");
const QString keychainAccount = QStringLiteral("authState");

QString orUnknown(const QString& error) { return error.isEmpty() ? QStringLiteral("Unknown error") : error; }

}  // namespace

// tokens_ is built from endpoint(), which reads server_, so server_ must stay declared before
// tokens_ in the class: members are initialized in declaration order.
AuthViewModel::AuthViewModel(KeychainStore& keychain, const OnlineSettings& settings, QObject* parent)
    : QObject(parent),
      keychain_(keychain),
      server_(settings.signIn),
      clientId_(settings.oauthClientId),
      tokens_(endpoint("/oauth2/token"), settings.oauthClientId) {
    const auto stored = KeychainHelper(keychain_).load(keychainService, keychainAccount);
    // An empty item holds no sign-in, as no item does.
    if (!stored || stored->isEmpty()) return;
    UnarchivedAuthState restored = AuthState::unarchive(*stored);
    if (restored.error) {
        // The unreadable item stays in the keychain; only a later sign-in or sign-out replaces or
        // removes it.
        printServiceLine(QStringLiteral("Failed to unarchive authState: ") + *restored.error);
        return;
    }
    if (!restored.state) return;
    authState_ = std::move(restored.state);
    publishTokens();
    isLoggedIn_ = true;
    emit changed();
    // The restored tokens are published first, even if stale. This call can set isLoggedIn_ back
    // to false before the constructor returns, for instance when the token has expired and no
    // refresh token is held.
    refreshTokensIfNeeded([](bool) {});
}

AuthViewModel::~AuthViewModel() = default;

// An empty server gives an empty address. Otherwise setPath() replaces a path the server address
// may have, rather than adding to it.
QUrl AuthViewModel::endpoint(const char* path) const {
    if (server_.isEmpty()) return {};
    QUrl url = server_;
    url.setPath(QString::fromLatin1(path));
    return url;
}

// Needs authState_ to be set; both callers assign it just before.
void AuthViewModel::publishTokens() {
    const auto& response = authState_->lastTokenResponse;
    idToken_ = response ? response->idToken : std::nullopt;
    accessToken_ = response ? response->accessToken : std::nullopt;
    updateUserEmail();
}

// Without an id token, a readable payload or a text claim, the e-mail published earlier stays.
void AuthViewModel::updateUserEmail() {
    if (!idToken_) return;
    const auto claims = decodeJWTPayload(*idToken_);
    if (!claims) return;
    const QJsonValue email = claims->value(QStringLiteral("email"));
    if (email.isString()) userEmail_ = email.toString();
}

void AuthViewModel::refreshTokensIfNeeded(std::function<void(bool)> completion) {
    if (!authState_) {
        if (completion) completion(false);
        return;
    }
    withFreshTokens([this, completion = std::move(completion)](std::optional<QString> access,
                                                               std::optional<QString> id,
                                                               std::optional<QString> error) {
        // Read before the move below, since a moved-from optional no longer tells reliably whether
        // there was a token.
        const bool obtained = access.has_value();
        if (obtained) {
            accessToken_ = std::move(access);
            idToken_ = std::move(id);
            updateUserEmail();
        } else if (error) {
            printServiceLine(QStringLiteral("Failed to refresh token: ") + orUnknown(*error));
        }
        // A failed refresh only marks the user as logged out: authState_ and the keychain item
        // stay, so a later call can try again with the same refresh token.
        isLoggedIn_ = obtained;
        emit changed();
        if (completion) completion(obtained);
    });
}

void AuthViewModel::asyncRefreshTokensIfNeeded(std::function<void()> done) {
    refreshTokensIfNeeded([done = std::move(done)](bool) {
        if (done) done();
    });
}

// Hands the action the current tokens when they are fresh, else the outcome of one
// refresh grant that every action asking meanwhile shares. An error of none means
// the sign-in server is off: nothing was asked and nothing is printed.
void AuthViewModel::withFreshTokens(FreshTokens action) {
    // The caller must have checked authState_. The first three outcomes call the action before
    // returning; only a refresh grant makes it wait.
    const AuthState& state = *authState_;
    if (state.accessTokenIsFresh(QDateTime::currentDateTimeUtc())) {
        const auto& response = *state.lastTokenResponse;
        return action(response.accessToken, response.idToken, std::nullopt);
    }
    if (!state.refreshToken || state.refreshToken->isEmpty())
        return action(std::nullopt, std::nullopt, QStringLiteral("No refresh token is available."));
    if (server_.isEmpty()) return action(std::nullopt, std::nullopt, std::nullopt);
    waiting_.push_back(std::move(action));
    // Whoever finds the queue empty starts the grant. Of three calls made while one is in flight,
    // the first sees size 1 and asks, the others see 2 and 3 and just wait.
    if (waiting_.size() > 1) return;
    tokens_.refresh(*state.refreshToken, [this](std::optional<TokenResponse> response, const QString& error) {
        refreshEnded(std::move(response), error);
    });
}

void AuthViewModel::refreshEnded(std::optional<TokenResponse> response, const QString& error) {
    // Updated before the actions run, so one that asks for tokens again finds the new ones.
    if (response && authState_) authState_->update(*response);
    // The queue is emptied before the loop: an action may ask again, which then starts a new grant
    // instead of joining the finished one or growing the vector being walked.
    for (auto& action : std::exchange(waiting_, {})) {
        if (response) action(response->accessToken, response->idToken, std::nullopt);
        else action(std::nullopt, std::nullopt, error);
    }
}

void AuthViewModel::signIn() {
    if (server_.isEmpty() || clientId_.isEmpty() || !present_) return;
    AuthorizationFlow::Request request{endpoint("/oauth2/authorize"), endpoint("/oauth2/token"), clientId_,
                                       QUrl(QStringLiteral("com.morvel://callback")),
                                       {QStringLiteral("openid"), QStringLiteral("email"), QStringLiteral("profile")}};
    // The flow outlives its hand-off (the code exchange follows it) and goes once it has ended.
    auto self = std::make_shared<QPointer<AuthorizationFlow>>();
    auto* flow = new AuthorizationFlow(
        std::move(request),
        [this, self](std::optional<AuthState> state, const QString& error) {
            // Deferred because the flow is still running the code that called this; deleting it at
            // once would pull it away underneath.
            if (*self) (*self)->deleteLater();
            signInEnded(std::move(state), error);
        },
        this);
    *self = flow;
    // Set before the page is presented, so a redirect finds the flow however soon it arrives.
    currentAuthorizationFlow_ = flow;
    if (!present_(flow->requestUrl())) flow->fail(QStringLiteral("The sign-in page could not be opened."));
}

void AuthViewModel::signInEnded(std::optional<AuthState> state, const QString& error) {
    // A failed attempt leaves an existing sign-in, its tokens and its keychain item untouched.
    if (!state) {
        printServiceLine(QStringLiteral("Auth error: ") + orUnknown(error));
        return;
    }
    authState_ = std::move(state);
    KeychainHelper(keychain_).save(authState_->archived(), keychainService, keychainAccount);
    publishTokens();
    isLoggedIn_ = true;
    emit changed();
}

// The state in memory is cleared and announced before the keychain item goes, so a slot on
// changed() can't count on the item being gone already.
void AuthViewModel::signOut() {
    authState_.reset();
    idToken_.reset();
    accessToken_.reset();
    userEmail_.reset();
    isLoggedIn_ = false;
    emit changed();
    KeychainHelper(keychain_).remove(keychainService, keychainAccount);
}

bool AuthViewModel::resumeAuthorizationFlow(const QUrl& redirect) {
    // A redirect the flow refuses leaves it current, still able to take the right one. The
    // QPointer reads as null once the flow is deleted.
    if (!currentAuthorizationFlow_ || !currentAuthorizationFlow_->resume(redirect)) return false;
    currentAuthorizationFlow_ = nullptr;
    return true;
}
