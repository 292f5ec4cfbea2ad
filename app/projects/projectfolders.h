// Project folders read as `Project` records: the store's folder, one record per
// folder, the reference date of a folder with no readable database, and the
// order the browser shows them in.
#pragma once

#include "app/projects/project.h"

#include <optional>
#include <vector>

// The root of the project store: the program's own data folder (XDG data home), not
// the user's Documents; none when the platform names none.
std::optional<QString> projectsRoot();

// "documents" inside the root: a folder per project.
std::optional<QString> projectsFolder();

// 2001-01-01 00:00:00 UTC: the date of a folder whose "database" cannot be read.
QDateTime referenceDate();

// Never fails: the name comes from "property.json", the date from "database", whether
// another program has it open from its lock.
Project projectFromFolder(QString const& folder);

// A folder the program may not read: its path and id, marked unreadable, dated as one
// without a readable database; nothing in it is read.
Project unreadableProject(QString const& folder);

// Why such a project does not open, in the user's language: the folder to give the rights to.
QString unreadableProjectText(Project const& project);

// Whether another program has the project open now, whatever the record says.
bool isOpenElsewhere(Project const& project);

// Newest first; equal dates keep their order.
std::vector<Project> sortedNewestFirst(std::vector<Project> projects);
