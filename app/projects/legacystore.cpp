/*
 * Moves an old project store to the new root by renaming its documents folder, then brings two
 * JSON files along. The checks on the folder come before its rename and each failure gives
 * nullopt, so a returned StoreMove means that the folder has moved.
 */
#include "app/projects/legacystore.h"

#include "engine/localization.h"
#include "engine/projectid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace {

// One real subfolder with a project's name and a database or property.json is enough. A link, or a
// folder with only the right name, does not count.
bool holdsProjects(QString const& folder) {
    const QDir store(folder);
    for (QFileInfo const& entry : store.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isSymLink() || !zp::isProjectFolderName(entry.fileName().toStdString())) continue;
        const QDir project(entry.filePath());
        if (project.exists(QStringLiteral("database")) || project.exists(QStringLiteral("property.json")))
            return true;
    }
    return false;
}

// std::rename, not QDir::rename: no copy may stand in for a move.
bool renameInPlace(QString const& from, QString const& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

}  // namespace

std::optional<StoreMove> moveLegacyProjectStore(QString const& legacyRoot, QString const& root) {
    if (legacyRoot.isEmpty() || root.isEmpty()) return std::nullopt;
    const QString from = QDir(legacyRoot).filePath(QStringLiteral("documents"));
    const QString to = QDir(root).filePath(QStringLiteral("documents"));
    const QFileInfo old(from);
    // Cleaned absolute paths make /a/b/../documents equal to /a/documents, so a store already in
    // place is left alone.
    if (QDir::cleanPath(old.absoluteFilePath()) == QDir::cleanPath(QFileInfo(to).absoluteFilePath())) return std::nullopt;
    // mkpath stands last, so the root is created only when there is a store to move; the rename
    // needs it to exist.
    if (!old.isDir() || old.isSymLink() || !holdsProjects(from) || !QDir().mkpath(root)) return std::nullopt;
    // Over a folder that holds anything the rename fails: that store stays where it is.
    if (!renameInPlace(from, to)) return std::nullopt;
    for (QString name : {QStringLiteral("defaults.json"), QStringLiteral("appfeed.json")}) {
        const QString target = QDir(root).filePath(name);
        // The result is ignored: the projects have moved already, and a missing file does not undo
        // that.
        if (!QFileInfo::exists(target)) renameInPlace(QDir(legacyRoot).filePath(name), target);
    }
    return StoreMove{from, to};
}

QString storeMoveNote(StoreMove const& move) {
    QString note = QString::fromStdString(
        Localization::localized("Your projects were moved from {} to {}, where Morvel keeps them."));
    for (QString const& place : {move.from, move.to}) {
        // Each pass fills the first {} left, so a translation must name the old place before the
        // new one.
        const qsizetype at = note.indexOf(QStringLiteral("{}"));
        if (at >= 0) note.replace(at, 2, QDir::toNativeSeparators(place));
    }
    return note;
}
