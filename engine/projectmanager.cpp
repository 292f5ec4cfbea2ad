#include "engine/projectmanager.h"

#include "engine/jsonfile.h"
#include "engine/localization.h"
#include "engine/projectarchive.h"
#include "engine/projectid.h"
#include "engine/projectlock.h"
#include "engine/projectname.h"

#include "engine/base/heldfolder.h"
#include "engine/base/log.h"
#include "engine/base/writablefolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zp {

namespace fs = std::filesystem;

void ProjectManager::setProjectsFolder(std::string const& root) {
    rootFolder = root;
    documentsFolder = (fs::path(rootFolder) / "documents").string();
    // Beside the documents folder, so that publishing is a rename on one file system.
    stagingFolder = (fs::path(rootFolder) / "staging").string();
    std::error_code error;
    if (!fs::exists(documentsFolder, error)) fs::create_directory(documentsFolder, error);
    removeStagingLeftovers();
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

namespace {

// A folder made for a project, named by a fresh id; an id already on disk is drawn
// again rather than taking over that folder.
std::optional<fs::path> makeProjectFolder(fs::path const& parent) {
    const std::optional<std::string> id = unusedProjectId({parent}, generateUuid);
    if (!id) return std::nullopt;
    std::error_code error;
    if (!fs::create_directory(parent / *id, error) || error) return std::nullopt;
    return parent / *id;
}

// The same for a staged project, whose id is also free in `alsoFreeIn`; held while it
// is staged, so that a start meanwhile (another session's) does not take it for what a
// killed run left.
std::optional<HeldFolder> makeHeldProjectFolder(fs::path const& parent, fs::path const& alsoFreeIn) {
    const std::optional<std::string> id = unusedProjectId({parent, alsoFreeIn}, generateUuid);
    if (!id) return std::nullopt;
    return HeldFolder::make(parent, *id);
}

bool isDirectlyInside(fs::path const& path, std::string const& folder) {
    std::error_code error;
    return !folder.empty() && fs::is_directory(fs::symlink_status(path, error)) &&
           fs::equivalent(path.parent_path(), folder, error) && !error;
}

// The staging folder itself goes once empty: the disk is as it was before.
void removeStagingIfEmpty(std::string const& stagingFolder) {
    std::error_code error;
    if (fs::is_empty(stagingFolder, error) && !error) fs::remove(stagingFolder, error);
}

void removeStagedFolder(fs::path const& path, std::string const& stagingFolder) {
    if (!isDirectlyInside(path, stagingFolder) || !isProjectIdName(path.filename().string())) return;
    std::error_code error;
    fs::remove_all(path, error);
    removeStagingIfEmpty(stagingFolder);
}

fs::path normalFolder(std::string const& path) {
    fs::path normal = fs::path(path).lexically_normal();
    return normal.has_filename() ? normal : normal.parent_path();
}

}  // namespace

std::shared_ptr<Project> ProjectManager::createNewProject(std::string name) {
    if (documentsFolder.empty()) return nullptr;
    auto folder = makeProjectFolder(documentsFolder);
    if (!folder) return nullptr;
    const std::string id = folder->filename().string();
    auto project = std::make_shared<Project>();
    project->path = folder->string();
    project->name = name.empty() ? Localization::LocalizationManager::shared()->messageForKey("Untitled") : name;
    // A project whose name cannot be written would open nameless: it is not made.
    if (!saveDocProperty(project)) {
        removeProjectFolder(project->path);
        return nullptr;
    }
    lastMadeId_ = id;
    idBeforeLastMade_ = currentDocumentId;
    currentDocumentId = id;
    saveDefaults();
    return project;
}

std::shared_ptr<Project> ProjectManager::createStagedProject(std::string name, std::error_code* why) {
    auto fail = [why](int error) -> std::shared_ptr<Project> {
        if (why) *why = std::error_code(error ? error : EIO, std::generic_category());
        return nullptr;
    };
    if (documentsFolder.empty() || stagingFolder.empty()) return fail(ENOENT);
    // Its id must still be free when it is moved in.
    errno = 0;
    auto folder = makeHeldProjectFolder(stagingFolder, fs::path(documentsFolder));
    if (!folder) return fail(errno);
    auto project = std::make_shared<Project>();
    project->path = folder->path().string();
    project->name = name.empty() ? Localization::LocalizationManager::shared()->messageForKey("Untitled") : name;
    errno = 0;
    if (!saveDocProperty(project)) {
        fail(errno);
        folder.reset();
        removeStagingIfEmpty(stagingFolder);
        return nullptr;
    }
    stagedHolds_.emplace(project->path, std::move(*folder));
    return project;
}

bool ProjectManager::isStagedFolder(std::string const& path) const {
    const fs::path folder = normalFolder(path);
    return folder.is_absolute() && isProjectIdName(folder.filename().string()) &&
           isDirectlyInside(folder, stagingFolder);
}

std::shared_ptr<Project> ProjectManager::stagedProjectAt(std::string const& path) {
    if (!isStagedFolder(path)) return nullptr;
    auto project = std::make_shared<Project>();
    project->path = normalFolder(path).string();
    loadDocProperty(project);
    return project;
}

bool ProjectManager::publishStagedProject(std::shared_ptr<Project> const& project) {
    if (!project || !isStagedFolder(project->path)) return false;
    const fs::path from = normalFolder(project->path);
    const fs::path to = fs::path(documentsFolder) / from.filename();
    // Never over a folder that appeared meanwhile.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        ZP_LOG("cannot move " + from.string() + " into the library: " + std::strerror(errno));
        return false;
    }
    // The folder entry itself must reach the disk, or a crash could lose the move.
    for (auto const& parent : {to.parent_path(), from.parent_path()}) {
        const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    stagedHolds_.erase(from.string());
    removeStagingIfEmpty(stagingFolder);
    project->path = to.string();
    const std::string id = to.filename().string();
    lastMadeId_ = id;
    idBeforeLastMade_ = currentDocumentId;
    currentDocumentId = id;
    saveDefaults();
    return true;
}

std::vector<std::string> ProjectManager::restoredArchives() const {
    std::vector<std::string> archives;
    if (documentsFolder.empty()) return archives;
    std::error_code error;
    for (auto const& entry : fs::directory_iterator(documentsFolder, error)) {
        std::error_code typeError;
        if (fs::is_regular_file(entry.symlink_status(typeError)) && entry.path().extension() == ".mvl")
            archives.push_back(entry.path().string());
    }
    return archives;
}

namespace {

// Renamed beside itself, never over another file: no later look takes it for an archive.
void setAside(fs::path const& archive) {
    for (int number = 1; number <= 100; ++number) {
        const std::string suffix = number == 1 ? ".refused" : "." + std::to_string(number) + ".refused";
        const fs::path target = archive.string() + suffix;
        if (::renameat2(AT_FDCWD, archive.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
        if (errno != EEXIST) break;
    }
    ZP_LOG("cannot set " + archive.string() + " aside: " + std::strerror(errno));
}

}  // namespace

RestoredArchives ProjectManager::adoptRestoredArchives(std::vector<std::string> const& archives,
                                                       std::function<ProjectImport(std::string const&)> const& import) {
    RestoredArchives restored;
    const auto current = currentDocumentId;
    for (auto const& archive : archives) {
        const fs::path path(archive);
        std::error_code error;
        // Only what still lies in the documents folder as a file of its own.
        if (!fs::is_regular_file(fs::symlink_status(path, error)) || path.extension() != ".mvl" ||
            !fs::equivalent(path.parent_path(), documentsFolder, error))
            continue;
        const ProjectImport imported = import(archive);
        if (!imported.folder.empty()) {
            fs::remove(path, error);
            ++restored.adopted;
            continue;
        }
        using Reason = ImportRefusal::Reason;
        const ImportRefusal refusal = imported.refusal.value_or(ImportRefusal{Reason::Damaged});
        // Refused for what it holds, it would be refused at every look; refused for want of
        // room, it may be taken later.
        if (refusal.reason != Reason::TooLarge && refusal.reason != Reason::StoreNotWritable) setAside(path);
        restored.refused.push_back({path.filename().string(), refusal});
    }
    if (currentDocumentId != current) {
        currentDocumentId = current;
        saveDefaults();
    }
    return restored;
}

void ProjectManager::removeStagingLeftovers() {
    if (stagingFolder.empty()) return;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(stagingFolder, error))) return;
    // What a running program holds stays: another session's may be staging right now, or
    // have a staged project open.
    removeUnheldFolders(stagingFolder, [](fs::path const& folder) {
        return projectHolder(folder) == ProjectHolder::Other;
    });
    removeStagingIfEmpty(stagingFolder);
}

std::optional<ImportRefusal> ProjectManager::storeRefusal() const {
    std::error_code error;
    // The staging folder is made when a project is staged, in the root.
    const std::string staging = fs::exists(fs::symlink_status(stagingFolder, error)) ? stagingFolder : rootFolder;
    for (std::string const& folder : {staging, documentsFolder}) {
        if (folder.empty()) continue;
        const auto why = whyFolderIsNotWritable(folder);
        if (!why) continue;
        if (why->value() == ENOSPC || why->value() == EDQUOT) return ImportRefusal{ImportRefusal::Reason::TooLarge};
        return ImportRefusal{ImportRefusal::Reason::StoreNotWritable};
    }
    return std::nullopt;
}

std::shared_ptr<Project> ProjectManager::documentForId(std::string const& id) {
    if (documentsFolder.empty() || id.empty()) return nullptr;
    fs::path path = (fs::path(documentsFolder) / id).lexically_normal();
    if (!path.has_filename()) path = path.parent_path();
    std::error_code error;
    // Only folders named as the program names projects (its ids, copies, the sample) are
    // projects; other folders, links, files and folders holding links are not.
    if (!isProjectFolderName(path.filename().string()) || !fs::is_directory(fs::symlink_status(path, error)) ||
        !fs::equivalent(path.parent_path(), documentsFolder, error) || error || holdsLinkedMember(path))
        return nullptr;
    auto project = std::make_shared<Project>();
    project->path = path.string();
    loadDocProperty(project);
    return project;
}

std::shared_ptr<Project> ProjectManager::loadProject(std::string id) { return documentForId(id); }

void ProjectManager::loadDocProperty(std::shared_ptr<Project> project) {
    try {
        auto document = readJsonFile(fs::path(project->path) / "property.json", kMostPropertyFileBytes);
        auto const& name = document.at("name");
        if (!name.is_null()) project->name = boundedProjectName(name.get<std::string>());
    } catch (std::exception const&) {
    }
}

bool ProjectManager::saveDocProperty(std::shared_ptr<Project> project) {
    // The name shown is the name stored.
    project->name = boundedProjectName(std::move(project->name));
    nlohmann::json document = nlohmann::json::object();
    document["name"] = project->name;
    return writeJsonFileAtomically(fs::path(project->path) / "property.json", document);
}

bool ProjectManager::renameProject(std::string const& id, std::string const& name) {
    auto project = documentForId(id);
    if (!project) return true;
    // The program that has it open holds its name and would write its own again.
    if (projectHolder(project->path) == ProjectHolder::Other) {
        ZP_LOG("not renaming " + project->path + ": another program has it open");
        return false;
    }
    return renameProject(project, name);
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

std::shared_ptr<Project> ProjectManager::importProject(std::string const& archivePath, ImportCheck const& check,
                                                       std::optional<ImportRefusal>* refusal) {
    auto project = createStagedProject(fs::path(archivePath).stem().string());
    if (!project) return nullptr;
    const ArchiveUnpacking unpacking = extractProjectArchive(archivePath, project->path);
    std::optional<ImportRefusal> why = unpacking.refusal;
    if (unpacking) {
        loadDocProperty(project);
        if (check) why = check(project);
        if (!why && publishStagedProject(project)) return project;
    }
    if (refusal) *refusal = why;
    discardNewProject(project->path);
    return nullptr;
}

void ProjectManager::discardNewProject(std::string const& idOrPath) {
    if (isStagedFolder(idOrPath)) {
        const fs::path folder = normalFolder(idOrPath);
        removeStagedFolder(folder, stagingFolder);
        stagedHolds_.erase(folder.string());
        return removeStagingIfEmpty(stagingFolder);
    }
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
