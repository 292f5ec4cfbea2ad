// The engine's project and file commands: creating, opening in two steps, closing,
// renaming, archiving projects, and importing and exporting files.
#include "engine/engine.h"

#include "engine/atomicdatabase.h"
#include "engine/base/freedheap.h"
#include "engine/base/log.h"
#include "engine/deferredfills.h"
#include "engine/importeddatabase.h"
#include "engine/localization.h"
#include "engine/parasolid/exportfailure.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/meshelement.h"
#include "engine/parasolid/meshexport.h"
#include "engine/parasolid/parasolidstep.h"
#include "engine/parasolid/parasolidtransmitfiles.h"
#include "engine/parasolid/stlio.h"
#include "engine/projectarchivecheck.h"
#include "engine/readablename.h"
#include "engine/sqlitedatabase.h"
#include "engine/undomanager.h"

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace zp {

namespace {

// Shown once per streak of failed writes; the next successful write ends the streak.
void reportFailedWrite() { Engine::shared().tellStoreWritesFailed(); }
void reportCaughtUp() { Engine::shared().tellStoreCaughtUp(); }

// An opening's own writes (the sketch it starts in shown) that the folder refused: no
// change of the user's was lost, but none will be kept either.
std::string unwritableFolderMessage(std::string const& name, std::error_code const& error) {
    std::string text = Localization::localized("“%1” cannot be saved: its folder cannot be written (%2)");
    for (auto [tag, value] : {std::pair{"%1", readableName(name)}, std::pair{"%2", error ? error.message() : std::string("?")}})
        if (auto at = text.find(tag); at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// One message for what opening found: a repair, and how many elements could not be read.
std::optional<std::string> openingMessage(StoreOpenReport const& report) {
    std::string message;
    if (report.repaired) message = Localization::localized("This project was damaged and has been repaired.");
    if (report.unreadableRows > 0) {
        std::string unreadable =
            report.unreadableRows == 1 ? Localization::localized("1 element could not be read.")
                                       : Localization::localized("%d elements could not be read.");
        if (auto at = unreadable.find("%d"); at != std::string::npos)
            unreadable.replace(at, 2, std::to_string(report.unreadableRows));
        message += (message.empty() ? "" : " ") + unreadable;
    }
    if (message.empty()) return std::nullopt;
    return message;
}

}  // namespace

std::string Engine::createNewProject(std::string name) {
    viewManipulationCenter = double3{};
    pivotNeedsUpdate = true;
    auto project = projectManager.createNewProject(std::move(name));
    return project ? project->path : std::string();
}

std::string Engine::createStagedProject(std::string name) {
    viewManipulationCenter = double3{};
    pivotNeedsUpdate = true;
    std::error_code why;
    auto project = projectManager.createStagedProject(std::move(name), &why);
    if (!project) {
        stagedProjectError = why;
        return {};
    }
    stagedProjectError.reset();
    return project->path;
}

namespace {

// A project made for the import (still staged) whose store could not take all of it
// would come into the library without part of the file: it is refused instead, and goes.
std::optional<ImportRefusal> unstoredImportRefusal(Engine const& engine) {
    if (!engine.database) return std::nullopt;
    const bool fellBehind = engine.database->perform([&](std::shared_ptr<Database> const& document) {
        auto project = document->doc();
        return project && engine.projectManager.isStagedFolder(project->path) &&
               document->storage->pendingWriteCount() > 0;
    });
    if (!fellBehind) return std::nullopt;
    // Writes of a project that could be made fail for want of room, unless the store
    // itself stopped taking them.
    return engine.projectManager.storeRefusal().value_or(ImportRefusal{ImportRefusal::Reason::TooLarge});
}

}  // namespace

std::optional<ImportRefusal> Engine::projectStoreRefusal() const {
    if (auto unstored = unstoredImportRefusal(*this)) return unstored;
    if (auto refused = projectManager.storeRefusal()) return refused;
    if (!stagedProjectError) return std::nullopt;
    // A store that ran out of room part way, as the free-space check would have said.
    const int error = stagedProjectError->value();
    if (error == ENOSPC || error == EDQUOT || error == EFBIG) return ImportRefusal{ImportRefusal::Reason::TooLarge};
    return ImportRefusal{ImportRefusal::Reason::StoreNotWritable};
}

std::string Engine::publishCurrentProject() {
    if (!database) return {};
    auto project = database->perform([](std::shared_ptr<Database> const& document) {
        auto opened = document->doc();
        document->storage->closeProject(false);
        return opened;
    });
    clearDatabase();
    if (!project) return {};
    if (projectManager.publishStagedProject(project)) return project->path;
    projectManager.discardNewProject(project->path);
    return {};
}

bool Engine::openProjectStep1LoadFromDB(std::string const& id) {
    auto project = projectManager.documentForId(id);
    if (!project) project = projectManager.stagedProjectAt(id);
    if (!project) return false;
    // The project left open behind the browser by an export is opened again in place: its
    // store lets go of it first, or the new store would find it held.
    if (database) {
        database->perform([&](std::shared_ptr<Database> const& current) {
            auto open = current->doc();
            std::error_code error;
            if (open && std::filesystem::equivalent(open->path, project->path, error))
                current->storage->closeProject(false);
        });
    }
    // The store is opened before anything of the engine changes: a project whose
    // database cannot be used is not opened, so no edit is made that would be lost.
    auto document = std::make_shared<AtomicDatabase>();
    const bool connected = document->perform([&](std::shared_ptr<Database> const& opened) {
        opened->storage->setWriteFailureHandler(reportFailedWrite);
        opened->storage->setWriteRecoveryHandler(reportCaughtUp);
        opened->setProject(project);
        if (opened->storage->isConnected()) return true;
        if (projectManager.isStagedFolder(project->path)) {
            const std::error_code why = opened->storage->lastWriteError();
            stagedProjectError = why ? why : std::make_error_code(std::errc::io_error);
        }
        opened->storage->closeProject(false);
        return false;
    });
    if (!connected) return false;
    parasolid.restart();
    installDocument(document);
    Element::_nextElementId = 0;
    // Rows that cannot all be read are a damaged project: it is not opened.
    const bool loaded =
        document->perform([](std::shared_ptr<Database> const& opened) { return opened->openProjectStep1LoadFromDB(); });
    if (!loaded) {
        document->perform([](std::shared_ptr<Database> const& opened) { opened->storage->closeProject(false); });
        clearDatabase();
    }
    return loaded;
}

void Engine::openProjectStep2UpdateUI() {
    // Showing the project is no edit: what it writes on its own is not told as lost changes.
    auto keep = database;
    std::optional<QuietWrites> quiet;
    quiet.emplace(*keep->database->storage);
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    std::optional<std::string> message;
    std::vector<std::weak_ptr<SketchElement>> fillsPutOff;
    bool viewStored = true;
    const bool onlyAnEmptySketch = database->perform([&](std::shared_ptr<Database> const& document) {
        document->openProjectStep2UpdateUI();
        viewStored = document->openedWithStoredView;
        fillsPutOff = std::exchange(document->fillsPutOff, {});
        document->ifDatabaseIsEmptyCreateDefaultSketch();
        message = openingMessage(document->loadReport);
        return document->onlyContainsOneSketch();
    });
    completeFillsOnLaterTurns(database, std::move(fillsPutOff));
    // A project that never had a view of its own (one made by an import) opens framed on
    // its model rather than at the default distance, which a large one would surround.
    if (!viewStored) zoomToFit();
    if (onlyAnEmptySketch) setInputModeAndSubMode(input_mode::Sketch, input_submode::Default);
    quiet.reset();
    auto& store = *keep->database->storage;
    if (store.pendingWriteCount() > 0) {
        auto project = store.currentProject();
        const std::string unwritable = unwritableFolderMessage(project ? project->name : "", store.lastWriteError());
        message = message ? *message + " " + unwritable : unwritable;
    }
    // Told once, after the switch of tools, which clears the message area. A failed write
    // told before the opening (a rename refused in the browser) is no news of this project.
    if (message || storeFailureShown) setUiMessage(message);
}

void Engine::discardCurrentProject() {
    std::string folder;
    if (database) {
        folder = database->perform([](std::shared_ptr<Database> const& document) {
            auto project = document->doc();
            std::string path = project ? project->path : std::string();
            document->storage->closeProject(false);
            return path;
        });
    }
    clearDatabase();
    if (!folder.empty()) projectManager.discardNewProject(folder);
}

void Engine::discardNewProject(std::string const& id) { projectManager.discardNewProject(id); }

void Engine::closeProject() {
    // Nothing of the tool may outlive its project: the next project's open steps would
    // hand it that project's document.
    leaveToolOfClosingProject();
    if (database) {
        database->perform([this](std::shared_ptr<Database> const& document) {
            document->clearTemporaryDrawables();
            document->saveCurrentView(projectionMatrix, viewMatrix, modelMatrix);
            document->saveProjectConfiguration(configuration);
            document->unsetProject();
        });
    }
    clearDatabase();
    // What the project held is freed now; without this the allocator keeps its pages.
    returnFreedHeapPages();
}

std::string Engine::thumbnailPath() { return database ? database->thumbnailPath() : std::string(); }

std::optional<std::string> Engine::whyChangesAreUnsaved() {
    if (!database) return std::nullopt;
    return database->perform([](std::shared_ptr<Database> const& document) -> std::optional<std::string> {
        if (document->storage->holdsEveryChange()) return std::nullopt;
        const std::error_code error = document->storage->lastWriteError();
        return error ? error.message() : std::make_error_code(std::errc::io_error).message();
    });
}

bool Engine::renameProject(std::string const& id, std::string const& name) {
    if (projectManager.renameProject(id, name)) return true;
    reportFailedWrite();
    return false;
}

void Engine::renameCurrentProject(std::string const& name) {
    if (!database) return;
    const bool saved = database->perform([&](std::shared_ptr<Database> const& document) {
        auto project = document->doc();
        return !project || projectManager.renameProject(project, name);
    });
    if (!saved) reportFailedWrite();
}

bool Engine::exportProject(std::string const& id, std::string const& archivePath) {
    return projectManager.exportProject(id, archivePath);
}

namespace {

// The store's own open checks, before a copy counts as a project: a database that
// would never open, or is no project's, must not become a tile the user cannot open
// or a blank project. What the archive's database holds beyond the store's rows is
// left behind first.
std::optional<ImportRefusal> storeOpens(std::shared_ptr<Project> const& project) {
    if (auto refusal = rebuildImportedDatabase(project->path)) return refusal;
    SqliteDatabase store;
    store.openProject(project);
    const bool connected = store.isConnected();
    store.closeProject(false);
    if (connected) return std::nullopt;
    return ImportRefusal{ImportRefusal::Reason::Damaged};
}

}  // namespace

std::string Engine::importProject(std::string const& archivePath) {
    auto project = projectManager.importProject(archivePath, storeOpens);
    return project ? project->path : std::string();
}

ProjectImport Engine::importProjectArchive(std::string const& archivePath) {
    if (auto refusal = projectArchiveRefusal(archivePath, projectManager.documentsFolder)) {
        ZP_LOG("archive: " + archivePath + " holds no project that could be unpacked");
        return {{}, refusal};
    }
    std::optional<ImportRefusal> why;
    auto project = projectManager.importProject(archivePath, storeOpens, &why);
    if (project) return {project->path, std::nullopt};
    // The archive looked whole: what failed is what it holds, when that was found, else
    // the store, else an entry's bytes.
    if (why && why->reason != ImportRefusal::Reason::Damaged) return {{}, why};
    return {{}, projectManager.storeRefusal().value_or(why.value_or(ImportRefusal{ImportRefusal::Reason::Damaged}))};
}

RestoredArchives Engine::adoptRestoredProjects(std::vector<std::string> const& archives) {
    return projectManager.adoptRestoredArchives(archives,
                                                [this](std::string const& archive) { return importProjectArchive(archive); });
}

// --- files ---------------------------------------------------------------------------

void Engine::leaveToolForImport() {
    // Ended on the main thread before a worker import: the tool is not touched from here.
    if (inputMode == input_mode::Default && inputSubMode == input_submode::Default) return;
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
}

void Engine::finishToolForExport() {
    if (inputMode == input_mode::Default && inputSubMode == input_submode::Default) return;
    finishActiveTool();
}

std::optional<ImportRefusal> Engine::importParasolidFile(std::string path) {
    leaveToolForImport();
    if (auto tooLarge = modelFileRefusal(path, projectManager.documentsFolder)) return tooLarge;
    ImportRefusal refusal{ImportRefusal::Reason::Damaged};
    if (parasolid::importParasolidFile(path, &refusal) != 0) return refusal;
    return std::nullopt;
}

std::optional<ImportRefusal> Engine::importStepFile(std::string path) {
    leaveToolForImport();
    if (auto tooLarge = modelFileRefusal(path, projectManager.documentsFolder)) return tooLarge;
    ImportRefusal refusal{ImportRefusal::Reason::Damaged};
    if (parasolidstep::importFile(path, &refusal) != 0) return refusal;
    return std::nullopt;
}

std::optional<ImportRefusal> Engine::importMeshFromFile(std::string const& path, UnitLength const& unit) {
    if (auto tooLarge = modelFileRefusal(path, projectManager.documentsFolder)) return tooLarge;
    ImportRefusal refusal{ImportRefusal::Reason::NothingInside};
    auto meshes = MeshElement::makeMeshElementsFromStlFile(path, unit, &refusal);
    if (meshes.empty()) return refusal;
    const std::string base = std::filesystem::path(path).stem().string();
    // Names are set on every run, so a redo brings them back as they were.
    auto add = [meshes, base](std::shared_ptr<Database> const& document) {
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            meshes[i]->setName(i == 0 ? base : fmt::format("{} {}", base, i));
            meshes[i]->generateVertexBuffers(false);
            document->append(meshes[i]);
        }
        document->rebuildGPUVertexBuffer();
    };
    auto remove = [meshes](std::shared_ptr<Database> const& document) {
        for (auto const& mesh : meshes) document->erase(mesh);
        document->rebuildGPUVertexBuffer();
    };
    undoManager->addUndoOperation(add, remove);
    return std::nullopt;
}

std::optional<ImportRefusal> Engine::importMeshFromFileAndGuessUnit(std::string const& path) {
    return importMeshFromFile(path, guessUnitFromStlFile(path));
}

UnitLength Engine::guessUnitFromStlFile(std::string path) { return kernel->guessUnitFromMeshFile(path); }

bool Engine::stlFileHoldsFacets(std::string const& path) const {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return in && stlio::holdsWholeFacets(in);
}

ExportContents Engine::exportContents() { return parasolid::collectExportContents(); }

std::vector<std::string> Engine::meshNames(bool onlyVisible) {
    std::vector<std::string> names;
    if (!database) return names;
    database->perform([&](std::shared_ptr<Database> const& document) {
        for (auto const& element : document->elements)
            if ((!onlyVisible || element->isVisible()) && std::dynamic_pointer_cast<MeshElement>(element))
                names.push_back(element->name());
    });
    return names;
}

int Engine::exportFile(std::string path, ExportOptions::Parasolid const& options, ExportRefusal* refusal) {
    finishToolForExport();
    return parasolid::exportParasolidFile(path, options, refusal) ? 1 : 0;
}

int Engine::exportFile(std::string path, ExportOptions::ThreeMF const& options, ExportRefusal* refusal) {
    finishToolForExport();
    return parasolid::exportFile(path, options, refusal);
}

int Engine::exportFile(std::string path, ExportOptions::STL const& options, ExportRefusal* refusal) {
    finishToolForExport();
    return parasolid::exportFile(path, options, refusal);
}

int Engine::exportFile(std::string path, ExportOptions::Step const& options, ExportRefusal* refusal) {
    finishToolForExport();
    return parasolidstep::exportFile(path, options, refusal);
}

}  // namespace zp
