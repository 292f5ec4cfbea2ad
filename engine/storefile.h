// The project database file as the store opens it, and the tables it holds.
#pragma once

#include <filesystem>

struct sqlite3;

namespace zp {

// The store's tables and their indexes, each text made safe to run on every open.
inline constexpr char const* kGeometrySchema =
    "CREATE TABLE IF NOT EXISTS geometry (id TEXT PRIMARY KEY, data TEXT);"
    "CREATE INDEX IF NOT EXISTS idx_geometry_id ON geometry(id);";
inline constexpr char const* kPropertySchema =
    "CREATE TABLE IF NOT EXISTS property (id TEXT PRIMARY KEY, data TEXT);"
    "CREATE INDEX IF NOT EXISTS idx_property_id ON property(id);";

// Opens the file read-write (creating it when asked). A symbolic link in its place is
// refused, and nothing the file's own schema holds (triggers, views, the functions they
// name) ever runs: the store reads and writes its rows and nothing else. An SQLite
// result; on failure the connection is closed and null.
int openStoreFile(std::filesystem::path const& path, bool create, sqlite3*& connection);

}  // namespace zp
