// Folders for the files an export or a drop holds between its steps: each one new,
// only the user may enter it (0700), under the user's cache folder rather than the
// shared temporary folder that every user of the machine can list.
#pragma once

#include <QString>

#include <optional>

// A new empty folder; none when it cannot be made.
std::optional<QString> makePrivateTemporaryFolder();

// Gives a file in such a folder the rights of a private file (0600).
bool makeFilePrivate(QString const& path);

// Removes the folder with what is left in it.
void removePrivateTemporaryFolder(QString const& folder);

// Removes the file, and its folder too when that is one of these folders.
void removePrivateTemporaryFile(QString const& path);
