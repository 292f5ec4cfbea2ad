// The controller's export flows: the engine writes a temporary file named by a
// UUID on the main thread, a turn after the overlay went up; the written file is
// published for the save panel, a failed one deleted and reported.
#include "bridge/control/zephancontrol.h"

#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QUuid>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

void ZephanControl::runExport(QString const& title, QString const& extension, ExportStep step) {
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + extension;
    const QString path = QDir(QDir::tempPath()).filePath(name);
    setLongOperationModal(LongOperationModal{title, std::nullopt});
    // A later turn: the overlay is on screen before the engine holds the thread.
    QTimer::singleShot(0, this, [this, path, step = std::move(step)] {
        const auto exported = step ? step(path) : std::nullopt;
        setLongOperationModal(std::nullopt);
        if (exported) {
            setExportableProject(*exported);
            return;
        }
        QFile::remove(path);
        setFilesErrorMessage(ErrorMessage{localized("Export file error"), localized("Impossible to export file ")});
    });
}

namespace {

std::optional<ExportableProject> written(bool failed, ExportableProject::Kind kind, QString const& name,
                                         QString const& path) {
    if (failed) return std::nullopt;
    return ExportableProject{kind, name, path};
}

}  // namespace

std::optional<ExportableProject> ZephanControl::exportNativeProject(QString const& path) {
    const bool failed = engine_->exportProject(currentProject_.id.toStdString(), path.toStdString());
    return written(failed, ExportableProject::Kind::morvel, currentProject_.name, path);
}

std::optional<ExportableProject> ZephanControl::exportStep(QString const& path, zp::ExportOptions::Step const& options) {
    const bool failed = engine_->exportFile(path.toStdString(), options) != 0;
    return written(failed, ExportableProject::Kind::step, currentProject_.name, path);
}

std::optional<ExportableProject> ZephanControl::exportParasolid(QString const& path,
                                                                zp::ExportOptions::Parasolid const& options) {
    const bool failed = engine_->exportFile(path.toStdString(), options) != 0;
    const auto kind = options.binaryFormat ? ExportableProject::Kind::parasolidBinary
                                           : ExportableProject::Kind::parasolidText;
    return written(failed, kind, currentProject_.name, path);
}

std::optional<ExportableProject> ZephanControl::exportStl(QString const& path, zp::ExportOptions::STL const& options) {
    const bool failed = engine_->exportFile(path.toStdString(), options) != 0;
    return written(failed, ExportableProject::Kind::stl, currentProject_.name, path);
}

std::optional<ExportableProject> ZephanControl::exportThreeMF(QString const& path,
                                                              zp::ExportOptions::ThreeMF const& options) {
    const bool failed = engine_->exportFile(path.toStdString(), options) != 0;
    return written(failed, ExportableProject::Kind::threemf, currentProject_.name, path);
}
