// A project folder copied file by file, with the system's reason when it cannot be:
// a copy cut short by a full disk says so, where the standard library's copy would
// only say that the file came out shorter.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

// Copies the folder's sub-folders and regular files into `to`, made anew; anything else
// (a link, pipe or device) is no part of a project and fails the copy. None on success.
std::optional<std::error_code> copyFolder(std::filesystem::path const& from, std::filesystem::path const& to);
