#include "app/projects/trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

// The longest base name, in UTF-8 bytes: room for ".mvl", the Trash's "-0001"
// and ".trashinfo" inside the 255 bytes of one file name.
constexpr int kMostNameBytes = 200;

bool isInsideTrash(QString const& result) {
    const QFileInfo info(result);
    if (!info.isAbsolute()) return false;
    const QDir files = info.absoluteDir();
    if (files.dirName() != QStringLiteral("files")) return false;
    QDir trash = files;
    if (!trash.cdUp()) return false;
    const QString name = trash.dirName();
    return name == QStringLiteral("Trash") || name.startsWith(QStringLiteral(".Trash"));
}

}  // namespace

std::optional<QString> makeStagingFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty()) return std::nullopt;
    const QString parent = base + QStringLiteral("/staging");
    if (!QDir().mkpath(parent)) return std::nullopt;
    const QString folder = parent + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128);
    // Made with its final rights in one step: there is no moment when others may enter.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) return std::nullopt;
    return folder;
}

QString archiveBaseName(QString const& projectName) {
    QString name = projectName;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    if (name.isEmpty()) name = QStringLiteral("Untitled");
    while (name.toUtf8().size() > kMostNameBytes) {
        name.chop(1);
        // Never leave half of a surrogate pair.
        if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    }
    return name;
}

bool moveFileToTrash(QString const& path, QString& error) {
    // Qt 6.4 needs the data folder to exist to find the home Trash.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data)) {
        error = QStringLiteral("the user data folder cannot be made");
        return false;
    }
    QString result;
    if (!QFile::moveToTrash(path, &result)) {
        error = QStringLiteral("%1 could not be moved to the Trash").arg(path);
        return false;
    }
    if (!isInsideTrash(result)) {
        error = QStringLiteral("the Trash could not be found; %1 was not kept").arg(path);
        QFile::remove(QFileInfo(result).isAbsolute() ? result : QDir::current().absoluteFilePath(result));
        return false;
    }
    return true;
}
