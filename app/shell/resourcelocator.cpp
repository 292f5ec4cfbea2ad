/*
 * Picks the folder the program reads its resources from, testing the candidates in a fixed order,
 * and looks up single files in it; nullopt stands for a folder or file that was not found.
 */
#include "app/shell/resourcelocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

std::optional<QString> locateResourceFolder() {
    const QString fromEnvironment = qEnvironmentVariable("MORVEL_RESOURCE_DIR");
    // A variable that is set decides alone: if it names no folder, the result is nullopt and the
    // later places are not tried.
    if (!fromEnvironment.isEmpty()) {
        if (QFileInfo(fromEnvironment).isDir()) return QDir(fromEnvironment).absolutePath();
        return std::nullopt;
    }
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/morvel");
    if (QFileInfo(installed).isDir()) return QDir(installed).absolutePath();
#ifdef MORVEL_BUILD_RESOURCE_DIR
    if (QFileInfo(QStringLiteral(MORVEL_BUILD_RESOURCE_DIR)).isDir()) return QStringLiteral(MORVEL_BUILD_RESOURCE_DIR);
#endif
    return std::nullopt;
}

std::optional<QString> resourceFile(std::optional<QString> const& folder, QString const& fileName) {
    if (!folder) return std::nullopt;
    const QString path = QDir(*folder).filePath(fileName);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    return path;
}
