/*
 * Makes project ids from random bytes, tests folder names by shape, and looks at folders on disk
 * before they are used or deleted. The name tests read only the string, while the other checks ask
 * the file system without following a link at the path's end. No state is kept between calls, so
 * an answer holds only for the moment it was given: an id found free is not reserved, and its user
 * must still create or rename without replacing.
 */
#include "engine/projectid.h"

#include "engine/base/log.h"

#include <uuid/uuid.h>

#include <cstdio>
#include <system_error>

namespace zp {

std::string projectIdOfBytes(std::span<const unsigned char, 16> bytes) {
    std::string id;
    for (unsigned char byte : bytes) {
        // Two digits each: unpadded, 01 23 and 12 03 would both be written 123.
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", unsigned(byte));
        id += hex;
    }
    return id;
}

std::string generateUuid() {
    uuid_t bytes;
    uuid_generate_random(bytes);
    return projectIdOfBytes(bytes);
}

// Folders made before ids were padded are 16 to 31 characters long and are still read.
bool isProjectIdName(std::string const& name) {
    // Sixteen bytes written without padding gave one digit each at the least and two at the most,
    // hence 16 to 32.
    if (name.size() < 16 || name.size() > 32) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isProjectFolderName(std::string const& name) {
    if (isProjectIdName(name) || name == kSampleProjectFolderName) return true;
    // Upper-case names must have exactly 32 digits; a name mixing both cases fails here and in
    // isProjectIdName.
    if (name.size() != 32) return false;
    for (char c : name)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

FolderLook lookIntoFolder(std::filesystem::path const& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    auto failed = [](std::error_code const& why) {
        return why == std::errc::permission_denied || why == std::errc::operation_not_permitted ? FolderLook::MayNotRead
                                                                                                : FolderLook::NotPlain;
    };
    // A failed open or increment sets error and ends the loop, so error is tested again below
    // before the listing counts as complete. An empty folder passes straight through.
    for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
        std::error_code typeError;
        // symlink_status reports the link itself; status would report its target and hide it.
        const fs::file_type type = entries->symlink_status(typeError).type();
        if (typeError) return failed(typeError);
        if (type == fs::file_type::symlink) return FolderLook::NotPlain;
    }
    if (error) return failed(error);
    // A listing gives its members' kinds without entering the folder: one that may be
    // listed but not entered (read right without search right) lets no member be read.
    const bool entered = fs::is_directory(fs::symlink_status(folder / ".", error));
    if (error) return failed(error);
    return entered ? FolderLook::Plain : FolderLook::NotPlain;
}

bool holdsLinkedMember(std::filesystem::path const& folder) { return lookIntoFolder(folder) != FolderLook::Plain; }

std::optional<std::string> unusedProjectId(std::vector<std::filesystem::path> const& folders,
                                           std::function<std::string()> const& generate, int attempts) {
    // Only a definite "nothing there" frees a name; an unreadable folder does not.
    auto free = [](std::filesystem::path const& path) {
        std::error_code error;
        return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found;
    };
    for (int i = 0; i < attempts; ++i) {
        std::string id = generate();
        bool freeEverywhere = true;
        // Once one folder has the id taken, the rest are not asked.
        for (auto const& folder : folders) freeEverywhere = freeEverywhere && free(folder / id);
        if (freeEverywhere) return id;
    }
    return std::nullopt;
}

bool removeProjectFolder(std::filesystem::path const& folder) {
    namespace fs = std::filesystem;
    const fs::path normal = folder.lexically_normal();
    // A trailing slash leaves an empty filename: "documents/ab/" becomes "documents/ab", so the
    // tests below see the folder's own name.
    fs::path path = normal.has_filename() ? normal : normal.parent_path();
    std::error_code error;
    // Stricter than isProjectFolderName: the sample's folder and upper-case names are refused.
    if (!isProjectIdName(path.filename().string()) || path.parent_path().filename() != "documents" ||
        !fs::is_directory(fs::symlink_status(path, error))) {
        ZP_LOG("refusing to delete " + folder.string() + ": not a project folder");
        return false;
    }
    // A failure midway can leave the folder with part of its contents already gone.
    fs::remove_all(path, error);
    if (error) ZP_LOG("could not delete " + path.string() + ": " + error.message());
    return !error;
}

}  // namespace zp
