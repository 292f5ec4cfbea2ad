// What a project archive's directory says, read without unpacking anything: the
// one reading both the look before an import and the unpacking itself rely on.
#pragma once

#include "engine/importrefusal.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zp {

// No project holds more files than this (its database, property file and
// thumbnail).
constexpr uint64_t kMostArchiveEntries = 4096;

struct ArchiveDirectory {
  std::optional<ImportRefusal::Reason>
      fault; // damaged, or not laid out as a project's
  uint64_t entries = 0;
  uint64_t declaredBytes = 0; // what the project's own entries unpack to
  uint64_t leftOut = 0;       // entries that are no file of a project's
  bool property = false, database = false,
       thumbnail = false; // whether property.json, the database and the
                          // thumbnail are in it
};

// How large a project's own file of this name may be, and why an archive holding a
// larger one is refused; none for the database, which only the free space bounds.
struct ProjectFileBound {
  uint64_t mostBytes;
  ImportRefusal::Reason reason;
};
std::optional<ProjectFileBound> projectFileBound(std::string const &name);

// Walks the directory of an open minizip archive (unzFile) and leaves it at its
// first entry.
ArchiveDirectory readArchiveDirectory(void *archive);

// A name may only name a file directly inside the project folder.
bool isPlainEntryName(std::string const &name);

// The files a project is made of: its database, its property file and its
// thumbnail. Nothing else is packed or unpacked.
bool isProjectFileName(std::string const &name);

// Whether the bytes fit in availableBytes, else in the free space of the
// folder's file system; true when that space cannot be read.
bool fitsInFreeSpace(uint64_t bytes, std::filesystem::path const &folder,
                     std::optional<uint64_t> availableBytes);

} // namespace zp
