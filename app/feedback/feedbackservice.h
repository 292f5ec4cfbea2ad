// What a feedback report needs from outside the form: the API server's base
// address (empty: the service is off), the configured token of anonymous
// reports, the build's revision text and the device description, gathered anew
// for every report.
#pragma once

#include "engine/localization.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <functional>

struct FeedbackService {
    QUrl api;
    QString serviceToken;
    QString revision;
    std::function<QJsonObject()> deviceDescription;

    // A build without a usable API address sends no report at all.
    bool canSend() const;
};

// What the form says, and a submission ends with, when the build cannot send.
inline constexpr const char* feedbackNotInThisBuild = Localization::textKey("Feedback cannot be sent from this build.");

struct OnlineSettings;

// The program's service: the API address and token of the settings, the device
// description of this computer.
FeedbackService feedbackServiceFrom(OnlineSettings const& settings, QString revision);
