#include "app/projects/exportsaveflow.h"

#include "app/projects/printline.h"
#include "bridge/control/zephancontrol.h"
#include "engine/localization.h"

#include <QFile>
#include <QSaveFile>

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
    if (destination) {
        if (auto error = copyExport(exported.fileURL, *destination)) {
            printLine(QStringLiteral("Error exporting file: ") + *error);
            control_.setFilesErrorMessage(ErrorMessage{localized("Export Error"), *error});
        } else {
            printLine(QStringLiteral("File exported successfully."));
        }
    }
    if (auto const& published = control_.exportableProject()) published->removeFile();
    exported.removeFile();
    control_.setExportableProject(std::nullopt);
}

std::optional<QString> ExportProjectView::copyExport(QString const& from, QString const& to) {
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return localized("The exported file could not be read: %1").arg(source.errorString());
    // Written beside the destination and renamed over it: a failed copy leaves
    // whatever was there untouched.
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        return localized("\"%1\" could not be written: %2").arg(to, target.errorString());
    while (!source.atEnd()) {
        const QByteArray block = source.read(1 << 20);
        if (block.isEmpty() && source.error() != QFileDevice::NoError) {
            target.cancelWriting();
            return localized("The exported file could not be read: %1").arg(source.errorString());
        }
        if (target.write(block) != block.size()) {
            target.cancelWriting();
            return localized("\"%1\" could not be written: %2").arg(to, target.errorString());
        }
    }
    if (!target.commit()) return localized("\"%1\" could not be written: %2").arg(to, target.errorString());
    return std::nullopt;
}
