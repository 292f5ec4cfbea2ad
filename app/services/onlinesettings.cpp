// Build settings first, then the environment's overrides.
#include "app/services/onlinesettings.h"

#include "app/services/serviceaddress.h"
#include "engine/base/log.h"

#include <QByteArray>
#include <QtGlobal>

namespace {

// An environment variable that is set but empty counts as unset, since qgetenv gives an empty
// array for both. It can therefore replace a built value but not blank it.
QString setting(const char* name, const char* built) {
    const QByteArray fromEnvironment = qgetenv(name);
    return fromEnvironment.isEmpty() ? QString::fromUtf8(built) : QString::fromUtf8(fromEnvironment);
}

QUrl address(const char* name, const char* built) {
    // StrictMode leaves a malformed address invalid instead of repairing it. Empty, invalid and
    // relative addresses all give an empty QUrl without a word; only a complete address that
    // isSecureServiceAddress turns down is logged.
    const QUrl url(setting(name, built), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) return QUrl();
    if (!isSecureServiceAddress(url)) {
        // The user info is cut out before printing, so that a name or password written into the
        // address stays out of the log.
        zp::warningLine(QStringLiteral("%1 refused: only https is used (plain http only to this computer): %2")
                            .arg(QString::fromLatin1(name), url.toString(QUrl::RemoveUserInfo))
                            .toStdString());
        return QUrl();
    }
    return url;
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
    s.crashReports = address("MORVEL_CRASH_REPORT_URL", MORVEL_BUILD_CRASH_REPORT_URL);
    s.updateFeed = address("MORVEL_UPDATE_FEED_URL", MORVEL_BUILD_UPDATE_FEED_URL);
    return s;
}
