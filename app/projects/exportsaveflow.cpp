#include "app/projects/exportsaveflow.h"

#include "app/projects/printline.h"
#include "app/services/wholefile.h"
#include "bridge/control/zephancontrol.h"
#include "engine/localization.h"
#include "engine/parasolid/frustrum.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <thread>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

ExportProjectView::ExportProjectView(ZephanControl& control, QWidget& window, SavePanel panel)
    : QObject(&window), control_(control), window_(&window), panel_(std::move(panel)) {
    connect(&control_, &ZephanControl::exportableProjectChanged, this, &ExportProjectView::presentPanel);
}

void ExportProjectView::presentPanel() {
    auto const& exported = control_.exportableProject();
    if (!exported || panelOpen_ || !panel_) return;
    panelOpen_ = true;
    const ExportableProject copy = *exported;
    SavePanelRequest request{copy.defaultFileName, copy.nameFilter(), copy.contentType()};
    QPointer<ExportProjectView> self(this);
    panel_(window_, request, [self, copy](std::optional<QString> const& destination) {
        if (self) self->finish(copy, destination);
    });
}

void ExportProjectView::finish(ExportableProject const& exported, std::optional<QString> const& destination) {
    panelOpen_ = false;
    if (!destination) return cleanUp(exported);
    // The copy runs on its own thread, so the window keeps painting; the busy layer
    // keeps the user from starting anything else until it is done.
    control_.setLongOperationRunning(true);
    QPointer<ExportProjectView> self(this);
    std::thread([self, exported, to = *destination] {
        const bool transmit = exported.kind == ExportableProject::Kind::parasolidText ||
                              exported.kind == ExportableProject::Kind::parasolidBinary;
        const auto error = copyExport(exported.fileURL, to, transmit);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, exported, error] {
            if (!self) return exported.removeFile();
            self->control_.setLongOperationRunning(false);
            if (error) {
                printLine(QStringLiteral("Error exporting file: ") + *error);
                self->control_.setFilesErrorMessage(ErrorMessage{localized("Export Error"), *error});
            } else {
                printLine(QStringLiteral("File exported successfully."));
            }
            self->cleanUp(exported);
        }, Qt::QueuedConnection);
    }).detach();
}

void ExportProjectView::cleanUp(ExportableProject const& exported) {
    if (auto const& published = control_.exportableProject()) published->removeFile();
    exported.removeFile();
    control_.setExportableProject(std::nullopt);
}

std::optional<QString> ExportProjectView::copyExport(QString const& from, QString const& to, bool namesItself) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return localized("The exported file could not be read: %1").arg(source.errorString());
    // Written beside the destination and renamed over it: a failed copy leaves
    // whatever was there untouched.
    QSaveFile target(to);
    // Unbuffered, so every write meets the disk: a buffered tail that fails to flush as the
    // file is committed is not reported, and a cut-short file would take the name.
    if (!target.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return localized("\"%1\" could not be written: %2").arg(to, target.errorString());
    // Read until a read gives nothing: atEnd() would stop early on a file still arriving.
    for (bool first = true;; first = false) {
        QByteArray block = source.read(1 << 20);
        // The header, in the first block, named the private file the export was written to.
        if (first && namesItself)
            block = QByteArray::fromStdString(
                zp::frustrumHeaderNaming(block.toStdString(), QFileInfo(to).fileName().toStdString()));
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return localized("The exported file could not be read: %1").arg(source.errorString());
        }
        if (block.isEmpty()) break;
        if (!writeWhole(target, block)) {
            // Read before cancelling, which puts its own text in place of the system's reason.
            const QString reason = target.errorString();
            target.cancelWriting();
            return localized("\"%1\" could not be written: %2").arg(to, reason);
        }
    }
    if (!target.commit()) return localized("\"%1\" could not be written: %2").arg(to, target.errorString());
    return std::nullopt;
}
