// An imported project's database made anew from its rows: the file an archive brings
// may hold triggers, views, tables and settings of anyone's making, and only the
// store's own tables and their rows are taken from it.
#pragma once

#include <filesystem>

namespace zp {

// Replaces the folder's "database" with a fresh file holding the store's tables, every
// row of the old file's tables of those names copied as it stands, and its schema
// version. No file, or an empty one, is left as it is (a new project's). False when
// the old file cannot be read whole or the new one written; the folder is then not
// to be used.
bool rebuildImportedDatabase(std::filesystem::path const& projectFolder);

}  // namespace zp
