// The anonymous usage events: "user_activation" for a new installation and
// "app_activation" whenever the main window is shown. Each is one POST of an
// AnalyticsPayload to "/api/event" of the analytics server, sent only while the
// user has not set "dontSendAnonymousFeedback". Outcomes are printed, never
// reported to the caller, and nothing is retried. Main thread only.
#pragma once

#include "app/services/onlinesettings.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class UserSettings;

class Analytics : public QObject {
    Q_OBJECT
public:
    // Only settings.analytics and settings.serviceToken are read.
    Analytics(const OnlineSettings& settings, UserSettings& userSettings, QObject* parent = nullptr);
    // Requests still in flight end unobserved.
    ~Analytics() override;

    void send(const QString& event, const QString& userId);
    void sendUserActivation(const QString& userId) { send(QStringLiteral("user_activation"), userId); }
    void sendAppActivation(const QString& userId) { send(QStringLiteral("app_activation"), userId); }

    // The event's address; empty when the analytics server is off or its address is no URL.
    QUrl eventAddress() const;

signals:
    // A request ended (delivered or not); for observers such as tests.
    void requestEnded(const QString& event);

private:
    QUrl base_;
    QString token_;
    UserSettings& userSettings_;
    QNetworkAccessManager network_;
};
