// Form posts to the token endpoint and the reading of its answer (RFC 6749 §5).
#include "app/services/oauthtokenclient.h"

#include "app/services/serviceaddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>

OAuthTokenClient::OAuthTokenClient(QUrl tokenEndpoint, QString clientId, QObject* parent)
    : QObject(parent), tokenEndpoint_(std::move(tokenEndpoint)), clientId_(std::move(clientId)) {}

// The replies are children of network_, which is destroyed only after this body. Cutting them off
// first means that a request still under way never calls its done on a client that is going away.
OAuthTokenClient::~OAuthTokenClient() {
    for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) reply->disconnect(this);
}

// The server checks the redirect and the verifier against the sign-in that brought the code, so
// both must be the values used there.
void OAuthTokenClient::exchangeCode(const QString& code, const QString& codeVerifier, const QUrl& redirect,
                                    Done done) {
    post({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
          {QStringLiteral("code"), code},
          {QStringLiteral("redirect_uri"), redirect.toString()},
          {QStringLiteral("code_verifier"), codeVerifier}},
         std::move(done));
}

void OAuthTokenClient::refresh(const QString& refreshToken, Done done) {
    post({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
          {QStringLiteral("refresh_token"), refreshToken}},
         std::move(done));
}

// Both grants end here. done is called after post() has returned, with either a response or
// nullopt and a text that says why.
void OAuthTokenClient::post(Form form, Done done) {
    // Codes, grants and the tokens they bring never travel in the clear. The answer
    // comes later, as a transfer's would.
    if (!isSecureServiceAddress(tokenEndpoint_)) {
        // With this as its context, the queued call is dropped if the client is destroyed first.
        QMetaObject::invokeMethod(
            this, [done = std::move(done)] { done(std::nullopt, QStringLiteral("The sign-in server's address is not https.")); },
            Qt::QueuedConnection);
        return;
    }
    form.append({QStringLiteral("client_id"), clientId_});
    QNetworkRequest request(tokenEndpoint_);
    request.setTransferTimeout(60000);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    // Form encoding proper: "+" and "&" inside a token must not read as separators.
    QByteArray body;
    // A value "a+b&c" goes out as "a%2Bb%26c"; sent raw, the "+" would arrive as a space and the
    // "&" would end the field.
    for (const auto& [name, value] : form) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    QNetworkReply* reply = network_.post(request, body);
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        // Parsed before the status is looked at, because refusals carry JSON too. A body that is
        // not JSON gives an empty object, whose missing fields read as empty strings below.
        const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
        const QJsonObject answer = document.object();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status >= 200 && status <= 299) {
            if (auto response = TokenResponse::fromEndpointAnswer(answer, QDateTime::currentDateTimeUtc()))
                return done(std::move(response), {});
            return done(std::nullopt, QStringLiteral("The token endpoint's answer holds no access token."));
        }
        // An OAuth error answer names the error; anything else is the transfer's own.
        const QString code = answer.value(QStringLiteral("error")).toString();
        const QString description = answer.value(QStringLiteral("error_description")).toString();
        if (!description.isEmpty()) return done(std::nullopt, description);
        if (!code.isEmpty()) return done(std::nullopt, code);
        done(std::nullopt, reply->errorString());
    });
}
