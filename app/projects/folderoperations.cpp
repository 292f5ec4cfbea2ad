#include "app/projects/folderoperations.h"

#include "app/projects/documentproperty.h"
#include "app/projects/duplicatename.h"
#include "app/projects/foldercopy.h"
#include "app/projects/printline.h"
#include "app/projects/projectfolders.h"
#include "app/projects/projectnametext.h"
#include "app/projects/trash.h"
#include "app/projects/ziptree.h"
#include "app/services/wholefile.h"
#include "bridge/enginecalls.h"
#include "bridge/privatetemporaryfolder.h"
#include "engine/base/writablefolder.h"
#include "engine/localization.h"
#include "engine/projectlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Moves a folder made aside to where the list finds it, in one step and never over
// anything already there; the move reaches the disk before the list is told.
bool publishFolder(fs::path const& from, fs::path const& to, std::error_code& error) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    const int folder = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Moves the archive into the store under its own name, or with " 2", " 3"… when that is
// taken; none when it cannot be moved there in one step, with the system's reason.
std::optional<QString> moveBesideProjects(QString const& archive, QString const& store, int& reason) {
    const QFileInfo info(archive);
    constexpr int kMostNumbers = 100;
    reason = EEXIST;
    for (int number = 1; number <= kMostNumbers; ++number) {
        const QString name = number == 1 ? info.fileName()
                                         : QStringLiteral("%1 %2.%3").arg(info.completeBaseName()).arg(number).arg(info.suffix());
        const QString target = store + QLatin1Char('/') + name;
        if (::renameat2(AT_FDCWD, QFile::encodeName(archive).constData(), AT_FDCWD,
                        QFile::encodeName(target).constData(), RENAME_NOREPLACE) == 0)
            return target;
        reason = errno;
        if (reason != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

// Whether a failed move into the store says the store cannot be changed at all: then
// the project's folder could not be deleted from it either.
bool storeRefusesChanges(int reason) {
    return reason == EACCES || reason == EPERM || reason == EROFS;
}

// Copied or deleted from under the program that has it open, its edits would go into
// a copy nobody sees or a folder that is gone; so the project's lock is held while it is
// read, and no program opens it meanwhile. Open in this program, its own lock does that.
// False when another program has it open.
bool holdWhileRead(Project const& project, std::optional<zp::ProjectLock>& hold) {
    const fs::path folder = QFile::encodeName(project.path).toStdString();
    if (zp::projectHolder(folder) == zp::ProjectHolder::ThisProcess) return true;
    hold.emplace(folder);
    return hold->state() != zp::ProjectLock::State::HeldElsewhere;
}

QString openElsewhereText(Project const& project) {
    return shownProjectName(project.name) + QStringLiteral(" is open in another program");
}

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString unwritableFolderText(QString const& folder, int error) {
    return localized("the folder %1 cannot be written: %2").arg(folder, systemReason(error));
}

// Why a private folder could not be made for the work: what the system says when its
// folder (or the data folder it is made in) is tried once more, else that it could not.
QString stagingFailure() {
    const QString staging = stagingFolderPath();
    const QString data = QFileInfo(staging).path();
    const QString tried = QFileInfo(staging).exists() || QFileInfo(staging).isSymLink() ? staging : data;
    if (auto error = zp::whyFolderIsNotWritable(QFile::encodeName(tried).toStdString()))
        return unwritableFolderText(tried, error->value());
    return localized("no private folder could be made in %1").arg(data);
}

QString userOpenElsewhereText(Project const& project) {
    return localized("“%1” is open in Morvel in another session or on another computer. Close it there first.")
        .arg(shownProjectName(project.name));
}

QString binFailure(Project const& project, QString const& reason) {
    return localized("“%1” could not be moved to the Bin: %2").arg(shownProjectName(project.name), reason);
}

QString copyFailure(Project const& project, QString const& reason) {
    return localized("“%1” could not be duplicated: %2").arg(shownProjectName(project.name), reason);
}

}  // namespace

QString renameFailure(Project const& project, QString const& name) {
    if (isOpenElsewhere(project)) return userOpenElsewhereText(project);
    QString reason = localized("its name could not be written");
    // The write is tried once more for the system's reason: a full disk still lets an
    // empty entry be made, and shows only when the name's bytes go in.
    const auto folder = QFile::encodeName(project.path).toStdString();
    auto error = zp::whyFolderIsNotWritable(folder);
    if (!error) error = zp::whyFileCannotBeWritten(folder, std::size_t(DocumentProperty{name}.encode().size()));
    if (error) reason = unwritableFolderText(project.path, error->value());
    return localized("“%1” could not be renamed: %2").arg(shownProjectName(project.name), reason);
}

std::optional<QString> moveSelectedProjectToBin(EngineCalls& engine, Projects& projects,
                                                std::optional<QString> const& selectedId) {
    if (!selectedId) return std::nullopt;
    const auto project = projects.find(*selectedId);
    if (!project) return std::nullopt;
    std::optional<zp::ProjectLock> hold;
    if (!holdWhileRead(*project, hold)) {
        printLine(QStringLiteral("Failed to move folder to trash: ") + openElsewhereText(*project));
        projects.reload();
        return userOpenElsewhereText(*project);
    }
    const auto staging = makeStagingFolder();
    if (!staging) {
        printLine(QStringLiteral("Failed to move folder to trash: no private folder for the archive could be made"));
        return binFailure(*project, stagingFailure());
    }
    const QString archive = pathOf(*staging) + QLatin1Char('/') + archiveBaseName(project->name) + QStringLiteral(".mvl");
    // The engine prints why it could not write the archive.
    const bool exportFailed = engine.exportProject(project->id.toStdString(), archive.toStdString());
    if (exportFailed) return binFailure(*project, localized("its archive could not be written"));
    // The archive goes into the Trash from the store itself, so that the Trash's record of
    // where it came from is a place that stays: restored there, it is taken back into the
    // list (adoptRestoredProjects). Where it cannot be put there it goes from the staging folder.
    const QString store = QFileInfo(project->path).absolutePath();
    int moveError = 0;
    const auto restorePlace = moveBesideProjects(archive, store, moveError);
    if (!restorePlace && storeRefusesChanges(moveError)) {
        // Trashed now, the archive would sit in the Trash beside a folder that stays.
        printLine(QStringLiteral("Failed to move folder to trash: ") + systemReason(moveError));
        return binFailure(*project, unwritableFolderText(store, moveError));
    }
    const QString trashed = restorePlace.value_or(archive);
    QString error;
    if (!moveFileToTrash(trashed, error)) {
        // Left in the store it would come back as a second copy.
        if (restorePlace) QFile::remove(*restorePlace);
        printLine(QStringLiteral("Failed to move folder to trash: ") + error);
        return binFailure(*project, error);
    }
    if (!QDir(project->path).removeRecursively()) {
        printLine(QStringLiteral("Failed to move folder to trash: %1 could not be deleted").arg(project->path));
        return binFailure(*project, localized("its archive is in the Bin, but the folder %1 could not be deleted")
                                        .arg(project->path));
    }
    printLine(QStringLiteral("Successfully moved folder to trash: ") + project->path);
    projects.reload();
    return std::nullopt;
}

std::optional<QString> duplicateProject(Projects& projects, Project const& project) {
    std::optional<zp::ProjectLock> hold;
    if (!holdWhileRead(project, hold)) {
        printLine(QStringLiteral("Failed to copy folder: ") + openElsewhereText(project));
        projects.reload();
        return userOpenElsewhereText(project);
    }
    const fs::path source = fs::path(project.path.toStdString());
    const QString id = QUuid::createUuid().toString(QUuid::Id128).toUpper();
    const fs::path destination = source.parent_path() / id.toStdString();
    const QString destinationPath = QString::fromStdString(destination.string());
    printLine(QUrl::fromLocalFile(destinationPath).toString());
    // The copy is made and named aside and moved in by one rename: the list never holds
    // half a copy, nor one with the source's name, whatever stops the program meanwhile.
    const auto staging = makeStagingFolder();
    if (!staging) {
        printLine(QStringLiteral("Failed to copy folder: no private folder for the copy could be made"));
        return copyFailure(project, stagingFailure());
    }
    const fs::path copy = staging->path() / id.toStdString();
    const auto failed = copyFolder(source, copy);
    hold.reset();
    if (failed) {
        printLine(QStringLiteral("Failed to copy folder: ") + QString::fromStdString(failed->message()));
        return copyFailure(project, systemReason(failed->value()));
    }
    std::error_code error;
    // What a killed program left: the copy is no one's to be open in.
    fs::remove(copy / zp::ProjectLock::kFileName, error);
    const QString propertyPath = QString::fromStdString((copy / "property.json").string());
    if (auto unsaved = saveWholeFile(propertyPath, DocumentProperty{duplicateName(project.name)}.encode()))
        printLine(QStringLiteral("impossible to save property file %1: %2")
                      .arg(QUrl::fromLocalFile(destinationPath + QStringLiteral("/property.json")).toString(), *unsaved));
    if (!publishFolder(copy, destination, error)) {
        printLine(QStringLiteral("Failed to copy folder: ") + QString::fromStdString(error.message()));
        return copyFailure(project, unwritableFolderText(QFileInfo(project.path).absolutePath(), error.value()));
    }
    projects.reload();
    return std::nullopt;
}

void addSampleProject(Projects& projects, std::optional<QString> const& sampleArchive) {
    const auto store = projectsFolder();
    if (!store) return;
    const QString name = QString::fromLatin1(kSampleFolderName);
    if (!sampleArchive || !QFile::exists(*sampleArchive)) {
        printLine(name + QStringLiteral(".zip not found in bundle"));
        projects.reload();
        return;
    }
    const QString target = *store + QLatin1Char('/') + name;
    // Unpacked aside in a staging folder (which a start after a kill clears) and moved in
    // whole: a failure leaves nothing in the list, and an existing sample is never
    // written over.
    QDir().mkpath(*store);
    const auto staging = makeStagingFolder();
    const QString unpackedInto = staging ? pathOf(*staging) : QString();
    std::string error;
    bool unpacked = staging.has_value();
    if (!unpacked) error = "no private folder for the sample could be made";
    unpacked = unpacked && extractZipTree(sampleArchive->toStdString(), unpackedInto.toStdString(), error);
    if (unpacked && !QDir(unpackedInto + QLatin1Char('/') + name).exists()) {
        error = "the archive holds no folder " + name.toStdString();
        unpacked = false;
    }
    if (unpacked && QFileInfo::exists(target)) {
        error = target.toStdString() + " already exists";
        unpacked = false;
    }
    if (unpacked && !QDir().rename(unpackedInto + QLatin1Char('/') + name, target)) {
        error = "cannot move the sample into " + store->toStdString();
        unpacked = false;
    }
    if (!unpacked) printLine(QStringLiteral("Could not unzip: ") + QString::fromStdString(error));
    const QByteArray database = QFile::encodeName(target + QStringLiteral("/database"));
    // Dated now, the sample is the first tile.
    if (::utimensat(AT_FDCWD, database.constData(), nullptr, 0) != 0)
        printLine(QStringLiteral("Failed to set modification date: ") + QString::fromLocal8Bit(std::strerror(errno)));
    projects.reload();
}
