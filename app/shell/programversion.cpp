/*
 * Builds the version from the application version set in Qt and the build number compiled in; a
 * source that is empty leaves its field as BundleVersion initialises it.
 */
#include "app/shell/programversion.h"

#include <QCoreApplication>

#ifndef MORVEL_BUILD_NUMBER
#define MORVEL_BUILD_NUMBER ""
#endif

BundleVersion programVersion() {
    BundleVersion version;
    const QString shortVersion = QCoreApplication::applicationVersion();
    if (!shortVersion.isEmpty()) version.shortVersion = shortVersion;
    const QString build = QStringLiteral(MORVEL_BUILD_NUMBER);
    if (!build.isEmpty()) version.build = build;
    return version;
}
