// Where the online services live and how they identify the program. Addresses and
// the OAuth client are build settings (CMake cache variables), each overridable at
// run time by the environment variable of the same name. The bearer token of the
// anonymous requests is never compiled in: it comes from MORVEL_SERVICE_TOKEN only.
// An empty address switches its service off (nothing is sent), and so does one that
// is not https (plain http is taken only for this computer, as test servers are).
#pragma once

#include <QString>
#include <QUrl>

struct OnlineSettings {
    QUrl feed;            // MORVEL_FEED_URL: root of the news and tutorial feed
    QUrl analytics;       // MORVEL_ANALYTICS_URL: base of "/api/event"
    QUrl api;             // MORVEL_API_URL: base of "/feedback" and "/feedback_email"
    QUrl signIn;          // MORVEL_SIGNIN_URL: base of "/oauth2/authorize" and "/oauth2/token"
    QString oauthClientId;  // MORVEL_OAUTH_CLIENT_ID
    QString serviceToken;   // MORVEL_SERVICE_TOKEN
    QUrl videoChannel;    // MORVEL_VIDEO_CHANNEL_URL
    QUrl crashReports;    // MORVEL_CRASH_REPORT_URL: where crash reports are posted
    QUrl updateFeed;      // MORVEL_UPDATE_FEED_URL: the update feed of the direct-download build

    static OnlineSettings fromBuildAndEnvironment();
};
