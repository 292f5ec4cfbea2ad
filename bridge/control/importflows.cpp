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

void ZephanControl::showImportError() {
    setFilesErrorMessage(ErrorMessage{localized("Import"), localized("Impossible to import the file")});
}

void ZephanControl::showUnreadableStl(QString const& path) {
    QString description = localized("Impossible to import the file {}: it is empty or cut short.");
    description.replace(QStringLiteral("{}"), QFileInfo(path).fileName());
    setFilesErrorMessage(ErrorMessage{localized("Import"), description});
}

void ZephanControl::importFile(QString const& path, std::function<void()> completion) {
    auto finish = [completion] {
        if (completion) completion();
    };
    // The mesh sheet waiting for its unit counts as a running import.
    if (isBusyWithFiles() || importMeshURL_) {
        printLine(QStringLiteral("Import ignored while another file operation runs: ") + path);
        return finish();
    }
    const auto kind = importableFileType(path);
    if (!kind) return finish();
    switch (*kind) {
    case ImportableKind::Project: return importArchive(path, std::move(completion));
    case ImportableKind::Parasolid: {
        // The engine answers true when the import failed.
        Importer parasolid = [this](std::string const& p) { return !engine_->importParasolidFile(p); };
        if (!importModelFile(path, std::move(parasolid), completion)) finish();
        return;
    }
    case ImportableKind::Step: {
        Importer step = [this](std::string const& p) { return !engine_->importStepFile(p); };
        if (!importModelFile(path, std::move(step), completion)) finish();
        return;
    }
    case ImportableKind::Stl: {
        // Refused before the unit sheet or a new project: there would be nothing to import.
        if (!engine_->stlFileHoldsFacets(path.toStdString())) {
            showUnreadableStl(path);
            return finish();
        }
        // STL has no unit: into an open project the sheet asks for it, with the guess chosen.
        if (!isProjectPickerPresented_) {
            setImportMeshURL(ImportMesh{path, std::move(completion)});
            return;
        }
        Importer mesh = [this](std::string const& p) {
            engine_->importMeshFromFileAndGuessUnit(p);
            return true;  // an unreadable file is reported by the engine itself
        };
        if (!importModelFile(path, std::move(mesh), completion)) finish();
        return;
    }
    }
}

void ZephanControl::importArchive(QString const& path, std::function<void()> completion) {
    importing_ = true;
    setLongOperationRunning(true);
    startInBackground([this, archive = path.toStdString(), completion = std::move(completion)] {
        const std::string folder = engine_->importProject(archive);
        return std::function<void()>([this, folder, completion] {
            importing_ = false;
            const auto decoded = decodeUtf8(folder);
            if (folder.empty() || !decoded) {
                setLongOperationRunning(false);
                showImportError();
            } else {
                // The open project is closed as the back button would: thumbnail, view and units kept.
                closeCurrentProject();
                openMadeProject(projectFromFolder(*decoded),
                                ErrorMessage{localized("Import"), localized("Impossible to import the file")});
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
            showImportError();
            return false;
        }
        if (!engine_->openProjectStep1LoadFromDB(folder)) {
            engine_->discardNewProject(folder);
            setLongOperationRunning(false);
            showImportError();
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
    startInBackground([this, file = path.toStdString(), importer = std::move(importer), staged,
                       completion = std::move(completion)] {
        const bool imported = importer(file);
        return std::function<void()>([this, imported, staged, completion] {
            importing_ = false;
            if (!imported) showImportError();
            if (!imported && staged) {
                // The project was made for the file alone: it goes with the failure.
                engine_->discardCurrentProject();
                dropElementList();
                setLongOperationRunning(false);
            } else if (staged) {
                const auto published = decodeUtf8(engine_->publishCurrentProject());
                dropElementList();
                if (!published || published->isEmpty()) {
                    showImportError();
                    setLongOperationRunning(false);
                } else {
                    // Opened again, now from the library with the imported bodies in its store.
                    openMadeProject(projectFromFolder(*published),
                                    ErrorMessage{localized("Import"), localized("Impossible to import the file")});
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
    startInBackground([this, file = path.toStdString(), unit, finished = std::move(finished)] {
        engine_->importMeshFromFile(file, unit);
        return std::function<void()>([this, finished] {
            importing_ = false;
            if (finished) finished();
        });
    });
}
