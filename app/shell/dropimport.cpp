#include "app/shell/dropimport.h"

#include "bridge/privatetemporaryfolder.h"
#include "bridge/qtmainqueue.h"
#include "engine/base/log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <thread>

namespace {

void printLine(QString const& text) { ::zp::logLine(::zp::LogLayer::app, text.toStdString()); }

void removeFolder(QString const& folder) {
    if (!QDir(folder).removeRecursively())
        printLine(QStringLiteral("Drop remove tempory directory failed: ") + folder);
}

}  // namespace

std::optional<QString> droppedFile(QMimeData const* data) {
    if (!data || !data->hasUrls() || data->urls().isEmpty()) return std::nullopt;
    const QUrl first = data->urls().first();
    if (!first.isLocalFile() || !importableKind(first.fileName())) return std::nullopt;
    return first.toLocalFile();
}

bool importDroppedFile(QMimeData const* data, ImportFile import) {
    auto file = droppedFile(data);
    if (!file) return false;
    std::thread([source = *file, import = std::move(import)] {
        // What is no regular file, or may not be read, is never copied (a pipe would
        // hold this thread): the import is handed the path itself, looks at it again
        // without reading it and tells why it is refused.
        if (handedFileRefusal(source)) {
            callOnMain([source, import] {
                if (import) import(source, [] {});
            });
            return;
        }
        // Held until the import is over, so that no start meanwhile takes it for a leftover.
        const PrivateTemporaryFolder held = makePrivateTemporaryFolder();
        const QString folder = pathOf(held);
        const QString copy = QDir(folder).filePath(QFileInfo(source).fileName());
        // The copy takes the original's rights: made private before anyone could need it.
        if (folder.isEmpty() || !QFile::copy(source, copy) || !makeFilePrivate(copy)) {
            printLine(QStringLiteral("Drop copy to temporary file failed: ") + source);
            removePrivateTemporaryFolder(folder);
            return;
        }
        callOnMain([held, folder, copy, import] {
            if (!import) {
                removeFolder(folder);
                return;
            }
            import(copy, [held, folder] { removeFolder(folder); });
        });
    }).detach();
    return true;
}
