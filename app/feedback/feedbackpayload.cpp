#include "app/feedback/feedbackpayload.h"

#include <QJsonDocument>

QJsonObject FeedbackPayload::toJson() const {
    QJsonObject body;
    body.insert(QStringLiteral("title"), feedback.title);
    body.insert(QStringLiteral("email"), feedback.email);
    body.insert(QStringLiteral("userid"), userId);
    body.insert(QStringLiteral("description"), feedback.description);
    body.insert(QStringLiteral("type"), feedbackTypeTitle(feedback.feedbackType));
    body.insert(QStringLiteral("commit"), commit);
    body.insert(QStringLiteral("properties"), properties);
    return body;
}

QByteArray FeedbackPayload::encoded() const {
    // A slash can only stand inside a string in compact JSON, so every one is escaped.
    QByteArray json = QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
    json.replace("/", "\\/");
    return json;
}
