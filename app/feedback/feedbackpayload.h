// The JSON body of one feedback report: the report as typed, the anonymous user
// identifier, the kind's title in the user's language, the build's revision and
// the device description gathered when it is sent.
#pragma once

#include "app/feedback/feedbackmodel.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

struct FeedbackPayload {
    FeedbackModel feedback;
    QString userId;
    QString commit;
    QJsonObject properties;

    QJsonObject toJson() const;
    // Compact JSON with every "/" inside strings written "\/".
    QByteArray encoded() const;
};
