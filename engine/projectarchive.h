// The project archive: a ZIP of a project folder's files under their bare names,
// stored uncompressed with ZIP64 extensions, copied in 1 MiB blocks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace zp {

// Writes the project's own files (its database, property file and thumbnail) into a new
// archive; anything else in the folder is left out, and a link in the folder fails the
// export. On any failure the partial archive is deleted and false comes back.
bool writeProjectArchive(std::filesystem::path const& projectFolder, std::filesystem::path const& archivePath);

// Unpacks the project's own files into the folder, the first entry of each name; other
// entries are left out unread. Entries must be plain file names, each unpacked read to
// its end with exactly its declared size and checksum; a bad name, a damaged entry or a
// failed write stops the unpacking and gives false, with whatever was written left for
// the caller to remove. An archive whose entries declare more bytes than are free
// (availableBytes, else the folder's file system) is refused before anything is written.
bool extractProjectArchive(std::filesystem::path const& archivePath, std::filesystem::path const& projectFolder,
                           std::optional<uint64_t> availableBytes = std::nullopt);

}  // namespace zp
