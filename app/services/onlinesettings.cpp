// Build settings first, then the environment's overrides.
#include "app/services/onlinesettings.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

QString setting(const char* name, const char* built) {
    const QByteArray fromEnvironment = qgetenv(name);
    return fromEnvironment.isEmpty() ? QString::fromUtf8(built) : QString::fromUtf8(fromEnvironment);
}

QUrl address(const char* name, const char* built) {
    const QUrl url(setting(name, built), QUrl::StrictMode);
    return url.isValid() && !url.isRelative() ? url : QUrl();
}

}  // namespace

OnlineSettings OnlineSettings::fromBuildAndEnvironment() {
    OnlineSettings s;
    s.feed = address("MORVEL_FEED_URL", MORVEL_BUILD_FEED_URL);
    s.analytics = address("MORVEL_ANALYTICS_URL", MORVEL_BUILD_ANALYTICS_URL);
    s.api = address("MORVEL_API_URL", MORVEL_BUILD_API_URL);
    s.signIn = address("MORVEL_SIGNIN_URL", MORVEL_BUILD_SIGNIN_URL);
    s.oauthClientId = setting("MORVEL_OAUTH_CLIENT_ID", MORVEL_BUILD_OAUTH_CLIENT_ID);
    s.serviceToken = QString::fromUtf8(qgetenv("MORVEL_SERVICE_TOKEN"));
    s.videoChannel = address("MORVEL_VIDEO_CHANNEL_URL", MORVEL_BUILD_VIDEO_CHANNEL_URL);
    return s;
}
