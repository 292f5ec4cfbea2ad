// Files that exports and imports write on the side: a file created exclusively and
// private to the user, removed when its holder goes unless it was renamed into place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace zp {

class TempFile {
public:
    // A new empty file "{prefix}XXXXXX" in the folder; check created().
    TempFile(std::filesystem::path const& folder, std::string const& prefix);
    ~TempFile();
    TempFile(TempFile const&) = delete;
    TempFile& operator=(TempFile const&) = delete;

    bool created() const { return !path.empty(); }
    // Renames the file onto the target, with the rights the umask gives new files; the
    // holder no longer removes it. False (and the file still removed later) on failure.
    bool moveTo(std::filesystem::path const& target);

    std::filesystem::path path;
    // The system's reason when the file could not be made or moved onto its target.
    int error = 0;
};

// The side file of an export: in the target's own folder, so the final rename
// never crosses file systems.
inline std::optional<std::filesystem::path> exportFolderOf(std::string const& target) {
    if (target.empty()) return std::nullopt;
    auto folder = std::filesystem::path(target).parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace zp
