// Moving files to the user's Trash (freedesktop layout), and the private staging
// folders the archives are written in first. Both sit on the home partition, so
// the Trash is the user's own and never a per-volume one that a reboot empties.
#pragma once

#include "engine/base/heldfolder.h"

#include <QString>

#include <optional>

// A new empty folder only the user can enter (0700), under the application's data
// folder, held (and removed) while the object lives, so that a start meanwhile leaves
// it alone; none when it cannot be made.
std::optional<zp::HeldFolder> makeStagingFolder();
// The folder those are made in; empty when the platform names no data folder.
QString stagingFolderPath();

// "/" and NUL replaced, empty → "Untitled", cut to what a file name and its Trash
// entry can hold: the base of the archive file named after a project.
QString archiveBaseName(QString const& projectName);

// Moves the file into the user's home Trash, with the record a file manager's Restore
// reads (its original place, percent-encoded). False, with the reason, when it stays.
bool moveFileToTrash(QString const& path, QString& error);
