// The user's projects as folders: "documents" under the root, one folder per project
// named by its id with "property.json", the root's "defaults.json", and the archives
// a project is exported to and imported from.
#pragma once

#include "engine/project.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zp {

class ProjectManager {
public:
    virtual ~ProjectManager() = default;

    void setProjectsFolder(std::string const& root);
    void loadDefaults();
    void saveDefaults();

    // Null when the folder or its "property.json" cannot be made (nothing is left then).
    // An empty name becomes the localised "Untitled".
    std::shared_ptr<Project> createNewProject(std::string name);
    // Only a real folder directly inside the documents folder and named as the program
    // names projects is one (by its name or its full path); anything else gives null.
    std::shared_ptr<Project> documentForId(std::string const& id);
    std::shared_ptr<Project> loadProject(std::string id);
    void loadDocProperty(std::shared_ptr<Project> project);
    // False when "property.json" could not be written (the old file stays).
    bool saveDocProperty(std::shared_ptr<Project> project);
    // False when the new name could not be written; the project keeps its old name then.
    bool renameProject(std::string const& id, std::string const& name);
    bool renameProject(std::shared_ptr<Project> project, std::string const& name);
    // True when the export FAILED, false when the archive was written.
    bool exportProject(std::string const& id, std::string const& archivePath);
    // The new project, or null with no folder left behind. accept, when given, has the
    // last word on the unpacked project.
    std::shared_ptr<Project> importProject(std::string const& archivePath,
                                           std::function<bool(std::shared_ptr<Project> const&)> const& accept = {});
    // Undoes createNewProject for a project made for something that then failed (by its
    // id or full path): its folder goes, and "defaults.json" names again what it named
    // before. Anything that is no project folder is left alone.
    void discardNewProject(std::string const& idOrPath);

    std::string rootFolder;
    std::string documentsFolder;
    std::optional<std::string> currentDocumentId;

private:
    // The last project made, and the id "defaults.json" named before it.
    std::string lastMadeId_;
    std::optional<std::string> idBeforeLastMade_;
};

}  // namespace zp
