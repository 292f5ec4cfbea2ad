// Project identifiers: random UUID bytes written as lower-case hex, two digits a
// byte, and the shape test every folder must pass before it is opened or deleted
// as a project.
#pragma once

#include <span>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zp {

// The 16 bytes in lower-case hex, two digits each: always 32 characters.
std::string projectIdOfBytes(std::span<const unsigned char, 16> bytes);

// One random UUID as projectIdOfBytes writes it.
std::string generateUuid();

// Whether a folder name has the shape generateUuid gives, or the 16 to 31 characters
// of an id written before the bytes were padded.
bool isProjectIdName(std::string const& name);

// The folder of the bundled sample project.
inline constexpr char kSampleProjectFolderName[] = "sample-beta1";

// Whether a folder of the store is a project by its name: one of our ids, the
// 32 upper-case hex digits a duplicate is named with, or the sample's folder.
bool isProjectFolderName(std::string const& name);

// What a look into a folder finds: only plain members; that its rights forbid listing it,
// entering it or reading a member's kind; or a symbolic link directly in it, or any other failure
// (such as the folder gone meanwhile).
enum class FolderLook { Plain, MayNotRead, NotPlain };
FolderLook lookIntoFolder(std::filesystem::path const& folder);

// Whether anything directly in the folder is a symbolic link, or cannot be looked at: such
// a folder is no project, as a linked folder is none, since its reads and writes would
// reach whatever the link names.
bool holdsLinkedMember(std::filesystem::path const& folder);

// An identifier with nothing yet at folder/id in any of `folders`, trying at most
// `attempts` fresh ones.
std::optional<std::string> unusedProjectId(std::vector<std::filesystem::path> const& folders,
                                           std::function<std::string()> const& generate, int attempts = 8);

// Deletes a project folder with its contents, but only a real folder named like a project
// id inside a folder named "documents"; anything else is left alone. True when removed.
bool removeProjectFolder(std::filesystem::path const& folder);

}  // namespace zp
