// Folders for the files an export or a drop holds between its steps: each one new,
// only the user may enter it (0700), under the user's cache folder rather than the
// shared temporary folder that every user of the machine can list. Each is held
// for as long as it is in use, so that the next start removes only what a killed
// process left, never what a running one (another session's too) still works in.
#pragma once

#include "engine/base/heldfolder.h"

#include <QString>

#include <memory>

using PrivateTemporaryFolder = std::shared_ptr<zp::HeldFolder const>;

// A new empty folder, held until the last copy goes (it is removed then); null when
// it cannot be made.
PrivateTemporaryFolder makePrivateTemporaryFolder();
QString pathOf(PrivateTemporaryFolder const& folder);
QString pathOf(zp::HeldFolder const& folder);

// Gives a file in such a folder the rights of a private file (0600).
bool makeFilePrivate(QString const& path);

// Removes the folder with what is left in it.
void removePrivateTemporaryFolder(QString const& folder);

// Removes the file, and its folder too when that is one of these folders.
void removePrivateTemporaryFile(QString const& path);

// Removes the folders no running process holds: what exports, drops and the engine's
// imports cut short by a kill or a crash left. How many went.
int removeLeftPrivateTemporaryFolders();

// The folder these are made in; empty when the user has no cache folder.
QString privateTemporaryFoldersParent();
