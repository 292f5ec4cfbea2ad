#include "app/projects/projects.h"

#include "app/projects/projectfolders.h"
#include "engine/projectid.h"

#include <QDir>
#include <QFile>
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
    // Only folders named as the program names projects: the sample's hidden staging
    // folder and folders of anyone else never show, nor a folder holding a link. One
    // whose rights forbid reading it is listed as such, so that it does not vanish.
    for (QFileInfo const& entry : store.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort)) {
        if (!entry.isDir() || entry.isSymLink() || !zp::isProjectFolderName(entry.fileName().toStdString())) continue;
        switch (zp::lookIntoFolder(QFile::encodeName(entry.filePath()).toStdString())) {
        case zp::FolderLook::Plain: found.push_back(projectFromFolder(entry.filePath())); break;
        case zp::FolderLook::MayNotRead: found.push_back(unreadableProject(entry.filePath())); break;
        case zp::FolderLook::NotPlain: break;
        }
    }
    projects_ = std::move(found);
    emit projectsChanged();
}
