// The two grants sent to the sign-in server's token endpoint: the authorization
// code exchange (with its PKCE verifier) and the refresh-token grant. A public
// client: the client identifier goes in the form, there is no secret.
#pragma once

#include "app/services/authstate.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QList>
#include <QString>

#include <utility>

#include <functional>

class OAuthTokenClient : public QObject {
    Q_OBJECT
public:
    // Either a token response or a readable error.
    using Done = std::function<void(std::optional<TokenResponse> response, const QString& error)>;

    OAuthTokenClient(QUrl tokenEndpoint, QString clientId, QObject* parent = nullptr);
    // Grants still in flight end without calling back.
    ~OAuthTokenClient() override;

    void exchangeCode(const QString& code, const QString& codeVerifier, const QUrl& redirect, Done done);
    void refresh(const QString& refreshToken, Done done);

private:
    using Form = QList<std::pair<QString, QString>>;
    void post(Form form, Done done);

    QUrl tokenEndpoint_;
    QString clientId_;
    QNetworkAccessManager network_;
};
