// The browser's list of project folders: filled at creation and by reload()
// after every change the browser makes; every assignment signals. Main thread.
#pragma once

#include "app/projects/project.h"

#include <QObject>

#include <vector>

class Projects : public QObject {
    Q_OBJECT
public:
    explicit Projects(QObject* parent = nullptr);

    const std::vector<Project>& projects() const { return projects_; }
    // The first project with that id; none when the list has none.
    std::optional<Project> find(QString const& id) const;

    // Scans the store: folders named like projects only, in the listing's order. An unreadable
    // or missing store gives the empty list; no Documents folder keeps the list.
    void reload();

signals:
    void projectsChanged();

private:
    std::vector<Project> projects_;
};
