/*
 * Turns a status and a body into the outcome the form shows: the status alone decides success, and
 * the body is read only to word a failure.
 */
#include "app/feedback/feedbackanswer.h"

#include "app/projects/printline.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

FeedbackState feedbackStateForAnswer(int status, QByteArray const& body) {
    if (status >= 200 && status <= 299) return FeedbackState::success(QString::fromUtf8(feedbackSubmitted));
    const QString fallback = QString::fromUtf8(feedbackUnexpectedError);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) {
        printLine(QStringLiteral("Failed to parse JSON: ") + error.errorString());
        return FeedbackState::failure(fallback);
    }
    // A body that parses but is an array, lacks the key or holds a number there ends with the
    // fallback, like an empty message.
    const QJsonValue message = document.isObject() ? document.object().value(QStringLiteral("message")) : QJsonValue();
    if (message.isString() && !message.toString().isEmpty()) return FeedbackState::failure(message.toString());
    return FeedbackState::failure(fallback);
}
