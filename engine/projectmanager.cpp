#include "engine/projectmanager.h"

#include "engine/jsonfile.h"
#include "engine/localization.h"
#include "engine/projectarchive.h"
#include "engine/projectid.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace zp {

namespace fs = std::filesystem;

void ProjectManager::setProjectsFolder(std::string const& root) {
    rootFolder = root;
    documentsFolder = (fs::path(rootFolder) / "documents").string();
    std::error_code error;
    if (!fs::exists(documentsFolder, error)) fs::create_directory(documentsFolder, error);
    loadDefaults();
}

void ProjectManager::loadDefaults() {
    try {
        auto document = readJsonFile(fs::path(rootFolder) / "defaults.json");
        auto const& id = document.at("current_document_id");
        currentDocumentId = id.is_null() ? std::nullopt : std::optional(id.get<std::string>());
    } catch (nlohmann::json::out_of_range const&) {
        currentDocumentId.reset();  // an object without the key
    } catch (std::exception const&) {
    }
}

void ProjectManager::saveDefaults() {
    nlohmann::json document = nlohmann::json::object();
    document["current_document_id"] = currentDocumentId ? nlohmann::json(*currentDocumentId) : nlohmann::json();
    writeJsonFileAtomically(fs::path(rootFolder) / "defaults.json", document);
}

std::shared_ptr<Project> ProjectManager::createNewProject(std::string name) {
    if (documentsFolder.empty()) return nullptr;
    // An id already on disk is drawn again rather than taking over that folder.
    auto id = unusedProjectId(documentsFolder, generateUuid);
    if (!id) return nullptr;
    auto project = std::make_shared<Project>();
    project->path = (fs::path(documentsFolder) / *id).string();
    project->name = name.empty() ? Localization::LocalizationManager::shared()->messageForKey("Untitled") : name;
    std::error_code error;
    if (!fs::create_directory(project->path, error) || error) return nullptr;
    // A project whose name cannot be written would open nameless: it is not made.
    if (!saveDocProperty(project)) {
        removeProjectFolder(project->path);
        return nullptr;
    }
    lastMadeId_ = *id;
    idBeforeLastMade_ = currentDocumentId;
    currentDocumentId = *id;
    saveDefaults();
    return project;
}

std::shared_ptr<Project> ProjectManager::documentForId(std::string const& id) {
    if (documentsFolder.empty() || id.empty()) return nullptr;
    fs::path path = (fs::path(documentsFolder) / id).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    std::error_code error;
    // Only folders named as the program names projects (its ids, copies, the sample) are
    // projects; other folders, links and files are not.
    if (!isProjectFolderName(path.filename().string()) || !fs::is_directory(fs::symlink_status(path, error)) ||
        !fs::equivalent(path.parent_path(), documentsFolder, error) || error)
        return nullptr;
    auto project = std::make_shared<Project>();
    project->path = path.string();
    loadDocProperty(project);
    return project;
}

std::shared_ptr<Project> ProjectManager::loadProject(std::string id) { return documentForId(id); }

void ProjectManager::loadDocProperty(std::shared_ptr<Project> project) {
    try {
        auto document = readJsonFile(fs::path(project->path) / "property.json");
        auto const& name = document.at("name");
        if (!name.is_null()) project->name = name.get<std::string>();
    } catch (std::exception const&) {
    }
}

bool ProjectManager::saveDocProperty(std::shared_ptr<Project> project) {
    nlohmann::json document = nlohmann::json::object();
    document["name"] = project->name;
    return writeJsonFileAtomically(fs::path(project->path) / "property.json", document);
}

bool ProjectManager::renameProject(std::string const& id, std::string const& name) {
    auto project = documentForId(id);
    return !project || renameProject(project, name);
}

bool ProjectManager::renameProject(std::shared_ptr<Project> project, std::string const& name) {
    const std::string previous = project->name;
    project->name = name;
    if (saveDocProperty(project)) return true;
    // The name shown is the name stored.
    project->name = previous;
    return false;
}

bool ProjectManager::exportProject(std::string const& id, std::string const& archivePath) {
    auto project = loadProject(id);
    if (!project) return true;
    return !writeProjectArchive(project->path, archivePath);
}

std::shared_ptr<Project> ProjectManager::importProject(
    std::string const& archivePath, std::function<bool(std::shared_ptr<Project> const&)> const& accept) {
    auto project = createNewProject(fs::path(archivePath).stem().string());
    if (!project) return nullptr;
    if (extractProjectArchive(archivePath, project->path)) {
        loadDocProperty(project);
        if (!accept || accept(project)) return project;
    }
    discardNewProject(project->path);
    return nullptr;
}

void ProjectManager::discardNewProject(std::string const& idOrPath) {
    auto project = documentForId(idOrPath);
    if (!project) return;
    const std::string id = fs::path(project->path).filename().string();
    removeProjectFolder(project->path);
    if (currentDocumentId != id) return;
    // The failed project never existed as far as "defaults.json" is concerned.
    currentDocumentId = id == lastMadeId_ ? idBeforeLastMade_ : std::nullopt;
    saveDefaults();
}

}  // namespace zp
