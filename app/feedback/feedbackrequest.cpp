/*
 * Builds the request for a report but neither its body nor the sending. Whether an access token is
 * present picks both the path and the bearer token, so the two cannot disagree.
 */
#include "app/feedback/feedbackrequest.h"

#include "app/services/serviceaddress.h"

namespace {

std::optional<QUrl> endpoint(QUrl const& base, QString const& name) {
    // The report carries a bearer token: never in the clear.
    if (!isSecureServiceAddress(base)) return std::nullopt;
    QUrl url = base;
    // Trailing slashes are dropped before one is added, so base paths "/v1" and "/v1/" both give
    // "/v1/feedback", and an empty path gives "/feedback".
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path + QLatin1Char('/') + name);
    return url;
}

}  // namespace

std::optional<QNetworkRequest> feedbackRequest(FeedbackService const& service,
                                               std::optional<QString> const& accessToken) {
    const bool signedIn = accessToken.has_value();
    const auto url = endpoint(service.api, signedIn ? QStringLiteral("feedback") : QStringLiteral("feedback_email"));
    if (!url) return std::nullopt;
    QNetworkRequest request(*url);
    request.setTransferTimeout(feedbackTimeoutMilliseconds);
    request.setRawHeader("Content-Type", "application/json");
    const QString token = signedIn ? *accessToken : service.serviceToken;
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}
