#include "app/projects/projects.h"

#include "app/projects/projectfolders.h"

#include <QDir>
#include <QFileInfo>

Projects::Projects(QObject* parent) : QObject(parent) { reload(); }

std::optional<Project> Projects::find(QString const& id) const {
    for (auto const& project : projects_)
        if (project.id == id) return project;
    return std::nullopt;
}

void Projects::reload() {
    const auto folder = projectsFolder();
    if (!folder) return;
    std::vector<Project> found;
    const QDir store(*folder);
    // Hidden entries are left out, so the sample's staging folder never shows.
    for (QFileInfo const& entry : store.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        if (entry.isDir()) found.push_back(projectFromFolder(entry.filePath()));
    projects_ = std::move(found);
    emit projectsChanged();
}
