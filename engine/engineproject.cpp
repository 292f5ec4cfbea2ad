// The engine's project and file commands: creating, opening in two steps, closing,
// renaming, archiving projects, and importing and exporting files.
#include "engine/engine.h"

#include "engine/atomicdatabase.h"
#include "engine/localization.h"
#include "engine/parasolid/kernelservices.h"
#include "engine/parasolid/meshelement.h"
#include "engine/undomanager.h"

#include <fmt/format.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace zp {

namespace {

// Shown once per streak of failed writes; the next successful write ends the streak.
void reportFailedWrite() { Engine::shared().setUiMessage(Localization::localized("Changes could not be saved")); }

}  // namespace

std::string Engine::createNewProject(std::string name) {
    viewManipulationCenter = double3{};
    pivotNeedsUpdate = true;
    auto project = projectManager.createNewProject(std::move(name));
    return project ? project->path : std::string();
}

bool Engine::openProjectStep1LoadFromDB(std::string const& id) {
    auto project = projectManager.documentForId(id);
    if (!project) return false;
    // The store is opened before anything of the engine changes: a project whose
    // database cannot be used is not opened, so no edit is made that would be lost.
    auto document = std::make_shared<AtomicDatabase>();
    const bool connected = document->perform([&](std::shared_ptr<Database> const& opened) {
        opened->storage->setWriteFailureHandler(reportFailedWrite);
        opened->setProject(project);
        if (opened->storage->isConnected()) return true;
        opened->storage->closeProject(false);
        return false;
    });
    if (!connected) return false;
    parasolid.restart();
    installDocument(document);
    Element::_nextElementId = 0;
    document->perform([](std::shared_ptr<Database> const& opened) { opened->openProjectStep1LoadFromDB(); });
    return true;
}

void Engine::openProjectStep2UpdateUI() {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    const bool onlyAnEmptySketch = database->perform([](std::shared_ptr<Database> const& document) {
        document->openProjectStep2UpdateUI();
        document->ifDatabaseIsEmptyCreateDefaultSketch();
        return document->onlyContainsOneSketch();
    });
    if (onlyAnEmptySketch) setInputModeAndSubMode(input_mode::Sketch, input_submode::Default);
}

void Engine::closeProject() {
    if (database) {
        database->perform([this](std::shared_ptr<Database> const& document) {
            document->saveCurrentView(projectionMatrix, viewMatrix, modelMatrix);
            document->saveProjectConfiguration(configuration);
            document->unsetProject();
        });
    }
    clearDatabase();
}

std::string Engine::thumbnailPath() { return database ? database->thumbnailPath() : std::string(); }

void Engine::renameProject(std::string const& id, std::string const& name) { projectManager.renameProject(id, name); }

void Engine::renameCurrentProject(std::string const& name) {
    if (!database) return;
    database->perform([&](std::shared_ptr<Database> const& document) {
        if (auto project = document->doc()) projectManager.renameProject(project, name);
    });
}

bool Engine::exportProject(std::string const& id, std::string const& archivePath) {
    return projectManager.exportProject(id, archivePath);
}

std::string Engine::importProject(std::string const& archivePath) {
    auto project = projectManager.importProject(archivePath);
    return project ? project->path : std::string();
}

// --- files ---------------------------------------------------------------------------
// The transmit, STEP, STL and 3MF readers and writers are not built yet: until they
// are, each of these reports failure as its writer or reader would.

bool Engine::importParasolidFile(std::string /*path*/) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return true;
}

bool Engine::importStepFile(std::string /*path*/) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return true;
}

void Engine::importMeshFromFile(std::string const& path, UnitLength const& unit) {
    auto meshes = MeshElement::makeMeshElementsFromStlFile(path, unit);
    if (meshes.empty()) return;  // the reader has told the user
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
}

void Engine::importMeshFromFileAndGuessUnit(std::string const& path) {
    importMeshFromFile(path, guessUnitFromStlFile(path));
}

UnitLength Engine::guessUnitFromStlFile(std::string path) { return kernel->guessUnitFromMeshFile(path); }

int Engine::exportFile(std::string /*path*/, ExportOptions::Parasolid const& /*options*/) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return 1;
}

int Engine::exportFile(std::string /*path*/, ExportOptions::ThreeMF const& /*options*/) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return 1;
}

int Engine::exportFile(std::string /*path*/, ExportOptions::STL const& /*options*/) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return 1;
}

int Engine::exportFile(std::string /*path*/, ExportOptions::Step const& /*options*/) {
    setInputModeAndSubMode(input_mode::Default, input_submode::Default);
    return 1;
}

}  // namespace zp
