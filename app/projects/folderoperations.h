// What the browser does to project folders directly: Move to Bin (an archive of
// the project into the Trash, then the folder deleted), Duplicate and adding the
// sample project. Each prints its failures as one line and reloads the list when
// it changed something; Move to Bin and Duplicate also give the user's text of why
// they failed. A project another program has open is neither copied nor moved to
// the Bin. Main thread.
#pragma once

#include "app/projects/projects.h"
#include "engine/projectid.h"

#include <optional>

class EngineCalls;

// The project of that id in the list; nothing happens without one. None when it went
// to the Bin (or there was none), else why it did not.
std::optional<QString> moveSelectedProjectToBin(EngineCalls& engine, Projects& projects,
                                                std::optional<QString> const& selectedId);

// None when the copy is in the list, else why there is none.
std::optional<QString> duplicateProject(Projects& projects, Project const& project);

// The user's text of why a rename to `name` the store refused failed.
QString renameFailure(Project const& project, QString const& name);

// Unpacks the sample archive (none: it was not found) into the store, dates its
// database now and reloads.
void addSampleProject(Projects& projects, std::optional<QString> const& sampleArchive);

inline constexpr const char* kSampleFolderName = zp::kSampleProjectFolderName;
