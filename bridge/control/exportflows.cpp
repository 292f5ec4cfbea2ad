// The controller's export flows: the engine writes a file named by a UUID in a
// private temporary folder on the worker thread, while the overlay turns and
// nothing else reaches the engine; the written file is published for the save
// panel, a failed one deleted with its folder and reported.
#include "bridge/control/zephancontrol.h"

#include "bridge/enginecalls.h"
#include "bridge/privatetemporaryfolder.h"
#include "engine/localization.h"

#include <QUuid>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

void ZephanControl::runExport(QString const& title, QString const& extension, ExportStep step) {
    auto fail = [this] {
        setFilesErrorMessage(ErrorMessage{localized("Export file error"), localized("Impossible to export file ")});
    };
    if (isBusyWithFiles()) return;
    const PrivateTemporaryFolder folder = makePrivateTemporaryFolder();
    if (!folder) return fail();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') + extension;
    const QString path = pathOf(folder) + QLatin1Char('/') + name;
    setLongOperationModal(LongOperationModal{title, std::nullopt});
    exporting_ = true;
    setLongOperationRunning(true);
    // Ended here, its command applied and stored, before the worker reads the document
    // or the project's file: the export holds the tool's work, and the tool is not
    // touched from the worker.
    engine_->finishActiveTool();
    startInBackground([this, path, folder, fail, step = std::move(step)] {
        auto exported = step ? step(path) : std::nullopt;
        return std::function<void()>([this, path, folder, fail, exported] {
            exporting_ = false;
            setLongOperationRunning(false);
            setLongOperationModal(std::nullopt);
            if (exported && makeFilePrivate(path)) {
                // Held for as long as the save flow keeps the file.
                ExportableProject published = *exported;
                published.folder = folder;
                setExportableProject(published);
                return;
            }
            removePrivateTemporaryFolder(pathOf(folder));
            fail();
        });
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
