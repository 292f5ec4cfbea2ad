// The controller's import flows: a project archive becomes a new project; a model
// file goes into a new project named after it or into the open one, its engine
// import on the worker thread while the long-operation layer is up. A failed import
// leaves no project behind.
#include "bridge/control/zephancontrol.h"

#include "app/projects/importablefiletype.h"
#include "bridge/enginecalls.h"
#include "bridge/utf8text.h"
#include "engine/base/log.h"
#include "engine/localization.h"

#include <QFileInfo>

#include <cstdio>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

void printLine(QString const& text) { ::zp::logLine(::zp::LogLayer::bridge, text.toStdString()); }

// The file's name up to its first full stop, empty parts skipped: "part.final.step" is "part".
QString projectNameFor(QString const& path) {
    const QStringList parts = QFileInfo(path).fileName().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? localized("Untitled") : parts.first();
}

}  // namespace

// The new project the file was to go into could not be made, filled or opened: the
// store's reason, else its folder's.
void ZephanControl::showImportError(QString const& path) {
    showImportRefusal(
        path, engine_->projectStoreRefusal().value_or(zp::ImportRefusal{zp::ImportRefusal::Reason::StoreNotWritable}));
}

void ZephanControl::setFilesErrorMessage(std::optional<ErrorMessage> v) {
    if (v && filesErrorMessage_) {
        waitingFilesErrorMessages_.push_back(std::move(*v));
        return;
    }
    if (!v) waitingFilesErrorMessages_.clear();
    filesErrorMessage_ = std::move(v);
    emit filesErrorMessageChanged();
    if (!filesErrorMessage_) QTimer::singleShot(0, this, [this] { startWaitingImports(); });
}

void ZephanControl::answerFilesErrorMessage() {
    if (waitingFilesErrorMessages_.empty()) return setFilesErrorMessage(std::nullopt);
    filesErrorMessage_ = std::move(waitingFilesErrorMessages_.front());
    waitingFilesErrorMessages_.pop_front();
    emit filesErrorMessageChanged();
}

ErrorMessage ZephanControl::importRefusalMessage(QString const& path, zp::ImportRefusal const& refusal) const {
    const std::string text = zp::importRefusalMessage(refusal, QFileInfo(path).fileName().toStdString());
    return ErrorMessage{localized("Import"), QString::fromStdString(text)};
}

void ZephanControl::showImportRefusal(QString const& path, zp::ImportRefusal const& refusal) {
    setFilesErrorMessage(importRefusalMessage(path, refusal));
}

void ZephanControl::importFile(QString const& path, std::function<void()> completion) {
    auto finish = [completion] {
        if (completion) completion();
    };
    if (auto refusal = handedFileRefusal(path)) {
        showImportRefusal(path, *refusal);
        return finish();
    }
    const auto kind = importableFileType(path);
    if (!kind) return finish();
    if (importMustWait()) {
        printLine(QStringLiteral("Import waits for the file operation that runs: ") + path);
        waitingImports_.push_back({path, std::move(completion)});
        return;
    }
    switch (*kind) {
    case ImportableKind::Project: return importArchive(path, std::move(completion));
    case ImportableKind::Parasolid: {
        Importer parasolid = [this](std::string const& p) { return engine_->importParasolidFile(p); };
        if (!importModelFile(path, std::move(parasolid), completion)) finish();
        return;
    }
    case ImportableKind::Step: {
        Importer step = [this](std::string const& p) { return engine_->importStepFile(p); };
        if (!importModelFile(path, std::move(step), completion)) finish();
        return;
    }
    case ImportableKind::Stl: {
        // Refused before the unit sheet or a new project: there would be nothing to import.
        // Looked at on the worker, so that no file, however large, holds the window.
        importing_ = true;
        startInBackground([this, path, completion = std::move(completion)] {
            const bool facets = engine_->stlFileHoldsFacets(path.toStdString());
            return std::function<void()>([this, path, facets, completion] {
                importing_ = false;
                if (facets) return importStlFile(path, completion);
                showImportRefusal(path, {zp::ImportRefusal::Reason::EmptyOrCutShort});
                if (completion) completion();
            });
        });
        return;
    }
    }
}

void ZephanControl::importStlFile(QString const& path, std::function<void()> completion) {
    // STL has no unit: into an open project the sheet asks for it, with the guess chosen.
    if (!isProjectPickerPresented_) {
        setImportMeshURL(ImportMesh{path, [this, completion] {
                                        if (completion) completion();
                                        // After the sheet has gone.
                                        QTimer::singleShot(0, this, [this] { startWaitingImports(); });
                                    }});
        return;
    }
    Importer mesh = [this](std::string const& p) { return engine_->importMeshFromFileAndGuessUnit(p); };
    if (!importModelFile(path, std::move(mesh), completion) && completion) completion();
}

// The mesh sheet waiting for its unit counts as a running import; an open file error
// is answered first, so that what comes next does not hide it.
bool ZephanControl::importMustWait() const { return isBusyWithFiles() || importMeshURL_ || filesErrorMessage_; }

void ZephanControl::startWaitingImports() {
    while (!waitingImports_.empty() && !importMustWait()) {
        WaitingImport next = std::move(waitingImports_.front());
        waitingImports_.pop_front();
        importFile(next.path, std::move(next.completion));
    }
}

void ZephanControl::importArchive(QString const& path, std::function<void()> completion) {
    importing_ = true;
    setLongOperationRunning(true);
    startInBackground([this, path, completion = std::move(completion)] {
        const zp::ProjectImport imported = engine_->importProject(path.toStdString());
        return std::function<void()>([this, path, imported, completion] {
            importing_ = false;
            const auto decoded = decodeUtf8(imported.folder);
            const zp::ImportRefusal damaged{zp::ImportRefusal::Reason::Damaged};
            if (imported.folder.empty() || !decoded) {
                setLongOperationRunning(false);
                showImportRefusal(path, imported.refusal.value_or(damaged));
            } else {
                // The open project is closed as the back button would: thumbnail, view and units kept.
                closeCurrentProject();
                // Unpacked whole but not opening: its database is damaged.
                openMadeProject(projectFromFolder(*decoded), importRefusalMessage(path, damaged));
            }
            if (completion) completion();
        });
    });
}

bool ZephanControl::importModelFile(QString const& path, Importer importer, std::function<void()> completion) {
    // A new project is made aside and filled there: the library gets it whole, after
    // the import, or never (a kill meanwhile leaves only staging, cleared at the next start).
    std::optional<std::string> staged;
    if (isProjectPickerPresented_) {
        setLongOperationRunning(true);
        const std::string folder = engine_->createStagedProject(projectNameFor(path).toStdString());
        if (folder.empty() || !decodeUtf8(folder)) {
            if (!folder.empty()) engine_->discardNewProject(folder);
            setLongOperationRunning(false);
            showImportError(path);
            return false;
        }
        if (!engine_->openProjectStep1LoadFromDB(folder)) {
            engine_->discardNewProject(folder);
            setLongOperationRunning(false);
            showImportError(path);
            return false;
        }
        staged = folder;
    } else {
        setLongOperationRunning(true);
    }
    // The tool is ended here, on the main thread, and its command applied before the
    // file is read: the worker then touches only the document and the kernel, so the
    // window may go on resizing and repainting meanwhile.
    engine_->finishActiveTool();
    importing_ = true;
    startInBackground([this, path, importer = std::move(importer), staged, completion = std::move(completion)] {
        const std::optional<zp::ImportRefusal> refusal = importer(path.toStdString());
        return std::function<void()>([this, path, refusal, staged, completion] {
            importing_ = false;
            // The project was made for the file alone: it goes with a failure.
            auto discardStaged = [this] {
                engine_->discardCurrentProject();
                dropElementList();
                setLongOperationRunning(false);
            };
            const bool imported = !refusal;
            if (refusal) showImportRefusal(path, *refusal);
            if (!imported && staged) {
                discardStaged();
            } else if (auto unstored = staged ? engine_->projectStoreRefusal() : std::nullopt) {
                // Published, it would open without what its store could not take.
                showImportRefusal(path, *unstored);
                discardStaged();
            } else if (staged) {
                const auto published = decodeUtf8(engine_->publishCurrentProject());
                dropElementList();
                if (!published || published->isEmpty()) {
                    showImportError(path);
                    setLongOperationRunning(false);
                } else {
                    // Opened again, now from the library with the imported bodies in its store.
                    openMadeProject(projectFromFolder(*published),
                                    importRefusalMessage(path, {zp::ImportRefusal::Reason::StoreNotWritable}));
                }
            } else {
                setLongOperationRunning(false);
            }
            if (completion) completion();
        });
    });
    return true;
}

QStringList ZephanControl::allowedImportContentTypes() const {
    QList<ImportableKind> kinds = {ImportableKind::Parasolid, ImportableKind::Stl, ImportableKind::Step};
    if (isProjectPickerPresented_)
        kinds.prepend(ImportableKind::Project);
    else
        kinds.append(ImportableKind::Project);
    QStringList patterns, filters;
    for (ImportableKind kind : kinds) {
        for (auto const& extension : importableExtensions(kind)) patterns << QStringLiteral("*.") + extension;
        filters << importableNameFilter(kind);
    }
    filters.prepend(localized("Importable Files") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                    QStringLiteral(")"));
    return filters;
}

void ZephanControl::importMeshInBackground(QString const& path, zp::UnitLength unit, std::function<void()> finished) {
    importing_ = true;
    startInBackground([this, path, unit, finished = std::move(finished)] {
        const std::optional<zp::ImportRefusal> refusal = engine_->importMeshFromFile(path.toStdString(), unit);
        return std::function<void()>([this, path, refusal, finished] {
            importing_ = false;
            if (refusal) showImportRefusal(path, *refusal);
            if (finished) finished();
        });
    });
}
