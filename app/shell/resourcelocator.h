// Where the application's own resources live: MORVEL_RESOURCE_DIR when set, else
// share/morvel beside the installed program, else the build tree's resources.
#pragma once

#include <QString>

#include <optional>

std::optional<QString> locateResourceFolder();

// A resource file of the folder, when it exists.
std::optional<QString> resourceFile(std::optional<QString> const& folder, QString const& fileName);
