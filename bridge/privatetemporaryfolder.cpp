#include "bridge/privatetemporaryfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

namespace {

QString parentOfFolders() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/tmp");
}

}  // namespace

std::optional<QString> makePrivateTemporaryFolder() {
    const QString parent = parentOfFolders();
    if (parent.isEmpty() || !QDir().mkpath(parent)) return std::nullopt;
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/XXXXXX"));
    // Made exclusively and with its final rights in one step.
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    return QFile::decodeName(pattern);
}

bool makeFilePrivate(QString const& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void removePrivateTemporaryFolder(QString const& folder) {
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
}

void removePrivateTemporaryFile(QString const& path) {
    if (path.isEmpty()) return;
    QFile::remove(path);
    const QFileInfo file(path);
    const QString parent = parentOfFolders();
    if (!parent.isEmpty() && QFileInfo(file.absolutePath()).absolutePath() == QDir(parent).absolutePath())
        removePrivateTemporaryFolder(file.absolutePath());
}
