/*
 * Locates the project store and turns its folders into Project records that can be sorted for
 * display. A record is a snapshot: its date and in-use mark hold for the moment the folder was
 * read, while isOpenElsewhere asks the lock again from the record's path alone.
 */
#include "app/projects/projectfolders.h"

#include "app/projects/documentproperty.h"
#include "engine/localization.h"
#include "engine/projectlock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

std::optional<QString> projectsRoot() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty()) return std::nullopt;
    return data;
}

std::optional<QString> projectsFolder() {
    const auto root = projectsRoot();
    if (!root) return std::nullopt;
    return *root + QStringLiteral("/documents");
}

// Being fixed and old, it puts such folders behind every project saved since when the newest come
// first.
QDateTime referenceDate() { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC); }

Project projectFromFolder(QString const& folder) {
    const QDir dir(folder);
    Project project;
    project.path = QDir::cleanPath(folder);
    // The id is taken from the cleaned path because fileName() is empty after a trailing slash:
    // /a/p1/ is cleaned to /a/p1 and gives p1.
    project.id = QFileInfo(project.path).fileName();
    project.name = DocumentProperty::read(dir.filePath(QStringLiteral("property.json"))).name;
    // Set without looking for the file, so whoever loads the picture must cope with its absence.
    project.thumbnailURL = dir.filePath(QStringLiteral("thumbnail.png"));
    const QFileInfo database(dir.filePath(QStringLiteral("database")));
    const QDateTime modified = database.exists() ? database.lastModified() : QDateTime();
    project.date = modified.isValid() ? modified : referenceDate();
    // Needs project.path, so it has to follow the assignment above.
    project.inUse = isOpenElsewhere(project);
    return project;
}

Project unreadableProject(QString const& folder) {
    Project project;
    project.path = QDir::cleanPath(folder);
    project.id = QFileInfo(project.path).fileName();
    project.date = referenceDate();
    project.unreadable = true;
    return project;
}

QString unreadableProjectText(Project const& project) {
    return QString::fromStdString(Localization::localized("Morvel may not read the project folder %1."))
        .arg(QDir::toNativeSeparators(project.path));
}

bool isOpenElsewhere(Project const& project) {
    return zp::projectHolder(QFile::encodeName(project.path).toStdString()) == zp::ProjectHolder::Other;
}

std::vector<Project> sortedNewestFirst(std::vector<Project> projects) {
    std::stable_sort(projects.begin(), projects.end(),
                     [](Project const& a, Project const& b) { return a.date > b.date; });
    return projects;
}
