// A look at an archive before it is unpacked: whether it holds a project of this program,
// whole, and whether it fits in the free space, read from its directory alone; and the
// same look at the size of a model file.
#pragma once

#include "engine/importrefusal.h"

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zp {

// None when the archive may be unpacked into the folder's file system (availableBytes, else
// that file system's free space); otherwise why not. A project's archive holds its database,
// under plain file names; only the project's own files count towards the space.
std::optional<ImportRefusal> projectArchiveRefusal(std::filesystem::path const& archivePath,
                                                   std::filesystem::path const& projectsFolder,
                                                   std::optional<uint64_t> availableBytes = std::nullopt);

// None when a model file (STEP, transmit, STL) fits in the free space as above; else
// TooLarge. The store keeps a model in about the bytes of its file (a binary STL's facets
// take 48 of their 50 bytes), and a part of a model is never kept.
std::optional<ImportRefusal> modelFileRefusal(std::filesystem::path const& modelPath,
                                              std::filesystem::path const& projectsFolder,
                                              std::optional<uint64_t> availableBytes = std::nullopt);

}  // namespace zp
