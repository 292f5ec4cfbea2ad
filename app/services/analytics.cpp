// Sending one analytics event and judging its answer.
#include "app/services/analytics.h"

#include "app/services/analyticspayload.h"
#include "app/services/serviceaddress.h"
#include "app/services/serviceline.h"
#include "app/services/usersettings.h"

#include <QNetworkReply>
#include <QNetworkRequest>

Analytics::Analytics(const OnlineSettings& settings, UserSettings& userSettings, QObject* parent)
    : QObject(parent), base_(settings.analytics), token_(settings.serviceToken), userSettings_(userSettings) {}

// The replies are children of network_, which is destroyed only after this body. Cutting their
// connections first keeps a reply that finishes during that teardown from running its handler on a
// half-destroyed object.
Analytics::~Analytics() {
    for (QNetworkReply* reply : network_.findChildren<QNetworkReply*>()) reply->disconnect(this);
}

QUrl Analytics::eventAddress() const {
    if (base_.isEmpty()) return {};
    QString text = base_.toString(QUrl::FullyEncoded);
    while (text.endsWith(u'/')) text.chop(1);
    const QUrl url(text + QStringLiteral("/api/event"), QUrl::StrictMode);
    return isSecureServiceAddress(url) ? url : QUrl();
}

void Analytics::send(const QString& event, const QString& userId) {
    // Read afresh each time: opting out counts from the next event on.
    if (userSettings_.boolean(QString::fromLatin1(settingskeys::dontSendAnonymousFeedback), false)) return;
    const AnalyticsPayload payload{event, userId, DeviceSystemInfo::gather()};
    const QUrl address = eventAddress();
    if (address.isEmpty()) return;

    QNetworkRequest request(address);
    request.setTransferTimeout(60000);
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    if (!token_.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token_.toUtf8());

    QNetworkReply* reply = network_.post(request, payload.encoded());
    // The event name is captured by value because the answer arrives long after send() has
    // returned.
    connect(reply, &QNetworkReply::finished, this, [this, reply, event] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status means that no HTTP answer came, so the network error is printed. Otherwise the
        // code alone decides: 204 passes quietly, 404 prints the second message.
        if (!status.isValid()) {
            printServiceLine(QStringLiteral("Impossible to send analytics: ") + reply->errorString());
        } else if (const int code = status.toInt(); code < 200 || code > 299) {
            printServiceLine(QStringLiteral("Impossible to send analytics (bad response status)"));
        }
        emit requestEnded(event);
    });
}
