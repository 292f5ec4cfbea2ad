// The user's projects as folders: "documents" under the root, one folder per project
// named by its id with "property.json", the root's "defaults.json", and the archives
// a project is exported to and imported from.
#pragma once

#include "engine/base/heldfolder.h"
#include "engine/importrefusal.h"
#include "engine/project.h"
#include "engine/restoredarchives.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zp {


class ProjectManager {
public:
    ProjectManager() = default;
    virtual ~ProjectManager() = default;
    // Moved, not copied: the holds on staged projects have one owner.
    ProjectManager(ProjectManager&&) = default;
    ProjectManager& operator=(ProjectManager&&) = default;

    void setProjectsFolder(std::string const& root);
    void loadDefaults();
    void saveDefaults();

    // Null when the folder or its "property.json" cannot be made (nothing is left then).
    // An empty name becomes the localised "Untitled".
    std::shared_ptr<Project> createNewProject(std::string name);
    // The same, but made aside in the staging folder, where the library does not see it:
    // a project that is filled before it is shown (an import, a copy). The system's reason
    // goes to `why` when none can be made.
    std::shared_ptr<Project> createStagedProject(std::string name, std::error_code* why = nullptr);
    // A project createStagedProject made and not yet published, by its full path; else null.
    std::shared_ptr<Project> stagedProjectAt(std::string const& path);
    // Whether the path names a project folder directly in the staging folder.
    bool isStagedFolder(std::string const& path) const;
    // Moves a staged project into the documents folder in one rename, so the library
    // holds it whole or not at all; it becomes the current project. False when it could
    // not be moved: it stays staged (discardNewProject removes it).
    bool publishStagedProject(std::shared_ptr<Project> const& project);
    // Only a real folder directly inside the documents folder and named as the program
    // names projects is one (by its name or its full path); anything else gives null.
    std::shared_ptr<Project> documentForId(std::string const& id);
    std::shared_ptr<Project> loadProject(std::string id);
    void loadDocProperty(std::shared_ptr<Project> project);
    // False when "property.json" could not be written (the old file stays).
    bool saveDocProperty(std::shared_ptr<Project> project);
    // False when the new name could not be written; the project keeps its old name then.
    // By id, a project another program has open is not renamed (false).
    bool renameProject(std::string const& id, std::string const& name);
    bool renameProject(std::shared_ptr<Project> project, std::string const& name);
    // True when the export FAILED, false when the archive was written.
    bool exportProject(std::string const& id, std::string const& archivePath);
    // A look at an unpacked project before it counts: none to take it, else why not.
    using ImportCheck = std::function<std::optional<ImportRefusal>(std::shared_ptr<Project> const&)>;
    // The new project, or null with no folder left behind; then, in refusal when given,
    // why, when the archive or the check found the cause. check, when given, has the
    // last word on the unpacked project.
    std::shared_ptr<Project> importProject(std::string const& archivePath, ImportCheck const& check = {},
                                           std::optional<ImportRefusal>* refusal = nullptr);
    // Undoes createNewProject for a project made for something that then failed (by its
    // id or full path): its folder goes, and "defaults.json" names again what it named
    // before. A staged project (by its path) is removed too. Anything that is no project
    // folder is left alone.
    void discardNewProject(std::string const& idOrPath);
    // The project archives lying directly in the documents folder: ones put back from
    // the Trash.
    std::vector<std::string> restoredArchives() const;
    // Takes each of these archives into the library with import (an archive import, with
    // all its checks) and removes the archive it took. One refused for what it holds is
    // set aside under its name with ".refused" added, so that no later look tries it
    // again; one refused for anything else (want of room) stays for a later look. "defaults.json" is left
    // as it was.
    RestoredArchives adoptRestoredArchives(std::vector<std::string> const& archives,
                                           std::function<ProjectImport(std::string const&)> const& import);
    // Empties the staging folder of what no running program holds: what is left there
    // was cut short by a crash or a kill. Run once at start, before anything is staged. A
    // project another program (in another session) has open there stays.
    void removeStagingLeftovers();
    // Why no project can be made in the store now, found by trying: the folder projects
    // are staged in or the documents folder takes no new entry (TooLarge when it has no
    // room, else StoreNotWritable). None when both do.
    std::optional<ImportRefusal> storeRefusal() const;

    std::string rootFolder;
    std::string documentsFolder;
    std::string stagingFolder;
    std::optional<std::string> currentDocumentId;

private:
    // The last project made, and the id "defaults.json" named before it.
    std::string lastMadeId_;
    std::optional<std::string> idBeforeLastMade_;
    // The projects staged and not yet published or discarded, by folder.
    std::map<std::string, HeldFolder> stagedHolds_;
};

}  // namespace zp
