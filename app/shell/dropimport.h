// Files dropped on the window: only the first, only of a kind the application
// takes. It is copied into a fresh private temporary folder (0700, the copy 0600)
// on a worker thread (the dropped original may go away), handed to the import on
// the main thread, and the folder is removed once the import is over, whatever
// its outcome. A dropped path that is no regular file, or may not be read, is handed
// to the import as it is, which refuses it with the reason.
#pragma once

#include "app/shell/importablefile.h"

#include <QMimeData>
#include <QUrl>
#include <QString>

#include <optional>

// The local file a drop would import; none when the drop is refused.
std::optional<QString> droppedFile(QMimeData const* data);

// Starts the copy and returns at once; false when the drop is refused.
bool importDroppedFile(QMimeData const* data, ImportFile import);
