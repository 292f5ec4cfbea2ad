/*
 * Makes, names and removes the private folders under the cache folder. The functions share one
 * parent path, so what is made here is also what the cleanup looks through.
 */
#include "bridge/privatetemporaryfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>


QString privateTemporaryFoldersParent() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/tmp");
}

PrivateTemporaryFolder makePrivateTemporaryFolder() {
    const QString parent = privateTemporaryFoldersParent();
    if (parent.isEmpty()) return nullptr;
    // Made exclusively and with its final rights in one step.
    auto folder = zp::HeldFolder::make(QFile::encodeName(parent).toStdString());
    if (!folder) return nullptr;
    return std::make_shared<zp::HeldFolder const>(std::move(*folder));
}

QString pathOf(PrivateTemporaryFolder const& folder) { return folder ? pathOf(*folder) : QString(); }

// decodeName undoes the encodeName used when the folder was made.
QString pathOf(zp::HeldFolder const& folder) { return QFile::decodeName(folder.path().c_str()); }

bool makeFilePrivate(QString const& path) {
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void removePrivateTemporaryFolder(QString const& folder) {
    // An empty path would make QDir mean the current folder and delete its contents.
    if (!folder.isEmpty()) QDir(folder).removeRecursively();
}

void removePrivateTemporaryFile(QString const& path) {
    if (path.isEmpty()) return;
    QFile::remove(path);
    const QFileInfo file(path);
    const QString parent = privateTemporaryFoldersParent();
    // For parent/x/a.stl the folder two levels up is the parent, so x goes as well. A file in
    // parent/x/y or elsewhere loses only itself.
    if (!parent.isEmpty() && QFileInfo(file.absolutePath()).absolutePath() == QDir(parent).absolutePath())
        removePrivateTemporaryFolder(file.absolutePath());
}

int removeLeftPrivateTemporaryFolders() {
    const QString parent = privateTemporaryFoldersParent();
    if (parent.isEmpty()) return 0;
    return zp::removeUnheldFolders(QFile::encodeName(parent).toStdString());
}
