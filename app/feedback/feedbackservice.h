// What a feedback report needs from outside the form: the API server's base
// address (empty: the service is off), the configured token of anonymous
// reports, the build's revision text and the device description, gathered anew
// for every report.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

struct FeedbackService {
    QUrl api;
    QString serviceToken;
    QString revision;
    std::function<QJsonObject()> deviceDescription;
};

struct OnlineSettings;

// The program's service: the API address and token of the settings, the device
// description of this computer.
FeedbackService feedbackServiceFrom(OnlineSettings const& settings, QString revision);
