// The controller's export flows: the engine writes a file named by a UUID in a
// private temporary folder on the worker thread, while the overlay turns and
// nothing else reaches the engine; the written file is published for the save
// panel, a failed one deleted with its folder and reported with the reason.
#include "bridge/control/zephancontrol.h"

#include "bridge/enginecalls.h"
#include "bridge/privatetemporaryfolder.h"
#include "engine/localization.h"

#include <QUuid>

#include <cerrno>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

}  // namespace

QString ZephanControl::exportRefusalText(zp::ExportRefusal const& refusal, QString const& extension) const {
    const QString fileName = currentProject_.name + QLatin1Char('.') + extension;
    return QString::fromStdString(zp::exportRefusalMessage(refusal, fileName.toStdString()));
}

void ZephanControl::runExport(QString const& title, QString const& extension, ExportStep step) {
    auto fail = [this, extension](zp::ExportRefusal const& refusal) {
        setFilesErrorMessage(ErrorMessage{localized("Export file error"), exportRefusalText(refusal, extension)});
    };
    if (isBusyWithFiles()) return;
    errno = 0;
    const PrivateTemporaryFolder folder = makePrivateTemporaryFolder();
    if (!folder) return fail({zp::ExportRefusal::Reason::NotWritten, errno});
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
        const ExportOutcome exported =
            step ? step(path) : ExportOutcome(zp::ExportRefusal{zp::ExportRefusal::Reason::NothingInProject});
        return std::function<void()>([this, path, folder, fail, exported] {
            exporting_ = false;
            setLongOperationRunning(false);
            setLongOperationModal(std::nullopt);
            errno = 0;
            if (exported && makeFilePrivate(path)) {
                // Held for as long as the save flow keeps the file.
                ExportableProject published = *exported;
                published.folder = folder;
                setExportableProject(published);
                return;
            }
            const zp::ExportRefusal refusal =
                exported.refusal.value_or(zp::ExportRefusal{zp::ExportRefusal::Reason::NotWritten, errno});
            removePrivateTemporaryFolder(pathOf(folder));
            fail(refusal);
        });
    });
}

namespace {

ExportOutcome written(std::optional<zp::ExportRefusal> const& refusal, ExportableProject::Kind kind,
                      QString const& name, QString const& path) {
    if (refusal) return *refusal;
    return ExportableProject{kind, name, path};
}

}  // namespace

ExportOutcome ZephanControl::exportNativeProject(QString const& path) {
    errno = 0;
    if (engine_->exportProject(currentProject_.id.toStdString(), path.toStdString()))
        return zp::ExportRefusal{zp::ExportRefusal::Reason::NotWritten, errno};
    return ExportableProject{ExportableProject::Kind::morvel, currentProject_.name, path};
}

ExportOutcome ZephanControl::exportStep(QString const& path, zp::ExportOptions::Step const& options) {
    return written(engine_->exportFile(path.toStdString(), options), ExportableProject::Kind::step,
                   currentProject_.name, path);
}

ExportOutcome ZephanControl::exportParasolid(QString const& path, zp::ExportOptions::Parasolid const& options) {
    const auto kind = options.binaryFormat ? ExportableProject::Kind::parasolidBinary
                                           : ExportableProject::Kind::parasolidText;
    return written(engine_->exportFile(path.toStdString(), options), kind, currentProject_.name, path);
}

ExportOutcome ZephanControl::exportStl(QString const& path, zp::ExportOptions::STL const& options) {
    return written(engine_->exportFile(path.toStdString(), options), ExportableProject::Kind::stl, currentProject_.name,
                   path);
}

ExportOutcome ZephanControl::exportThreeMF(QString const& path, zp::ExportOptions::ThreeMF const& options) {
    return written(engine_->exportFile(path.toStdString(), options), ExportableProject::Kind::threemf,
                   currentProject_.name, path);
}
