// What the browser does to project folders directly: Move to Bin (an archive of
// the project into the Trash, then the folder deleted), Duplicate and adding the
// sample project. Each prints its failures as one line and reloads the list when
// it changed something. A project another program has open is neither copied nor
// moved to the Bin. Main thread.
#pragma once

#include "app/projects/projects.h"
#include "engine/projectid.h"

#include <optional>

class EngineCalls;

// The project of that id in the list; nothing happens without one.
void moveSelectedProjectToBin(EngineCalls& engine, Projects& projects, std::optional<QString> const& selectedId);

void duplicateProject(Projects& projects, Project const& project);

// Unpacks the sample archive (none: it was not found) into the store, dates its
// database now and reloads.
void addSampleProject(Projects& projects, std::optional<QString> const& sampleArchive);

inline constexpr const char* kSampleFolderName = zp::kSampleProjectFolderName;
