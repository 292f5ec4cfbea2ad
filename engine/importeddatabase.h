// An imported project's database made anew from its rows: the file an archive brings
// may hold triggers, views, tables and settings of anyone's making, and only the
// store's own tables and their rows are taken from it.
#pragma once

#include "engine/importrefusal.h"

#include <filesystem>
#include <optional>

namespace zp {

// Replaces the folder's "database" with a fresh file holding the store's tables, every
// row of the old file's tables of those names copied as it stands, and its schema
// version. None when that was done; else why the file is no project's: EmptyDatabase
// when there is no file or it has no bytes, NoProjectTables when it holds no table
// "geometry" (a view of that name is none), Damaged when it cannot be read whole or the
// new one cannot be written. The folder is then not to be used.
[[nodiscard]] std::optional<ImportRefusal> rebuildImportedDatabase(std::filesystem::path const& projectFolder);

}  // namespace zp
