// Folders for the files a process keeps between the steps of one piece of work (a
// written export, a dropped file's copy, an archive on its way to the Trash). Each
// folder X has a lock file "X.lock" beside it, made before the folder and removed
// after it, locked (flock) for as long as the folder is in use. The system lets go of
// the lock when the process ends, however it ends, so a later start can tell a folder
// still in use, by this or by another session's process, from one left by a kill.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zp {

class HeldFolder {
public:
    // A new empty folder (0700) directly in parent (made when missing), named name or,
    // with no name, a fresh random one; none when it cannot be made or the name is taken.
    static std::optional<HeldFolder> make(std::filesystem::path const& parent,
                                          std::optional<std::string> const& name = std::nullopt);

    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(HeldFolder const&) = delete;
    HeldFolder& operator=(HeldFolder const&) = delete;
    // Removes the folder with what is left in it (nothing when it was moved away), then
    // the lock.
    ~HeldFolder();

    std::filesystem::path const& path() const { return path_; }

private:
    HeldFolder(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}
    void release();

    std::filesystem::path path_;
    int lock_ = -1;
};

// Removes what lies directly in parent that no running process holds: folders whose
// lock is free or missing, and free locks left without their folder. Whatever else
// lies there is left alone, and so is a folder kept says is in use some other way. How
// many folders went.
int removeUnheldFolders(std::filesystem::path const& parent,
                        std::function<bool(std::filesystem::path const&)> const& kept = {});

}  // namespace zp
