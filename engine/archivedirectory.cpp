#include "engine/archivedirectory.h"

#include "engine/projectname.h"

#include <minizip/unzip.h>

#include <cstring>
#include <system_error>

namespace zp {

namespace {
// A thumbnail is 150 pixels high and as wide as the view's shape makes it: a PNG of
// 8192 such columns of unfiltered RGBA stays under 5 MiB.
constexpr uint64_t kMostThumbnailBytes = 8 << 20;
} // namespace

std::optional<ProjectFileBound> projectFileBound(std::string const &name) {
  using Reason = ImportRefusal::Reason;
  if (name == "thumbnail.png")
    return ProjectFileBound{kMostThumbnailBytes, Reason::ThumbnailTooLarge};
  if (name == "property.json")
    return ProjectFileBound{kMostPropertyFileBytes,
                            Reason::PropertyFileTooLarge};
  return std::nullopt;
}

bool isPlainEntryName(std::string const &name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

bool isProjectFileName(std::string const &name) {
  return name == "database" || name == "property.json" ||
         name == "thumbnail.png";
}

ArchiveDirectory readArchiveDirectory(void *archive) {
  using Reason = ImportRefusal::Reason;
  ArchiveDirectory directory;
  unz_global_info64 global;
  if (unzGetGlobalInfo64(archive, &global) != UNZ_OK)
    return {Reason::Damaged};
  if (global.number_entry == 0)
    return {Reason::NotAProject};
  if (global.number_entry > kMostArchiveEntries)
    return {Reason::TooManyEntries};
  directory.entries = global.number_entry;
  for (uint64_t i = 0; i < global.number_entry; ++i) {
    if ((i == 0 ? unzGoToFirstFile(archive) : unzGoToNextFile(archive)) !=
        UNZ_OK)
      return {Reason::Damaged};
    unz_file_info64 info;
    char name[1024] = {};
    // The last byte stays zero: minizip does not terminate a name that fills
    // the buffer.
    if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name - 1, nullptr,
                                0, nullptr, 0) != UNZ_OK)
      return {Reason::Damaged};
    // Folders, paths, names cut short or with a NUL inside are not what an
    // export writes.
    if (info.size_filename >= sizeof name - 1 ||
        std::strlen(name) != info.size_filename || !isPlainEntryName(name))
      return {Reason::UnsafeEntryNames};
    const std::string entry(name);
    // Only the first of each of the project's own files is unpacked; the rest
    // is left out, whatever it claims to hold.
    bool &seen = entry == "property.json" ? directory.property
                 : entry == "database"    ? directory.database
                                          : directory.thumbnail;
    if (!isProjectFileName(entry) || seen) {
      ++directory.leftOut;
      continue;
    }
    seen = true;
    // What the entry says it holds; the unpacking holds it to the same bound as
    // it reads.
    if (const auto bound = projectFileBound(entry);
        bound && info.uncompressed_size > bound->mostBytes)
      return {bound->reason};
    if (info.uncompressed_size > UINT64_MAX - directory.declaredBytes)
      return {Reason::Damaged};
    directory.declaredBytes += info.uncompressed_size;
  }
  if (unzGoToFirstFile(archive) != UNZ_OK)
    return {Reason::Damaged};
  return directory;
}

bool fitsInFreeSpace(uint64_t bytes, std::filesystem::path const &folder,
                     std::optional<uint64_t> availableBytes) {
  if (!availableBytes) {
    std::error_code error;
    const auto space = std::filesystem::space(folder, error);
    if (!error)
      availableBytes = space.available;
  }
  return !availableBytes || bytes <= *availableBytes;
}

} // namespace zp
