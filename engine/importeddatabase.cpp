#include "engine/importeddatabase.h"

#include "engine/base/log.h"
#include "engine/sqlitestatement.h"
#include "engine/storefile.h"

#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace zp {

namespace fs = std::filesystem;

namespace {

struct ConnectionCloser {
    void operator()(sqlite3* connection) const { sqlite3_close(connection); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

// The file with what SQLite keeps beside it: a journal found there would be played
// into whatever file next bears the name.
void removeWithCompanions(fs::path const& file) {
    std::error_code error;
    for (char const* suffix : {"", "-journal", "-wal", "-shm"}) fs::remove(file.string() + suffix, error);
}

// None when the file's schema cannot be read: it is damaged, not without the table.
std::optional<bool> holdsTable(sqlite3* connection, char const* table) {
    SqliteStatement query(connection, "SELECT 1 FROM source.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE;");
    if (!query.isPrepared() || !query.bindText(1, table)) return std::nullopt;
    const int step = query.step();
    if (step == SQLITE_ROW) return true;
    if (step == SQLITE_DONE) return false;
    return std::nullopt;
}

// Reading runs nothing of the old file's schema: its triggers fire only on writes,
// which it never gets, and the connection runs no views. A file without the element
// table is no project, whatever else it holds.
bool copyRows(sqlite3* connection, std::optional<ImportRefusal>& refusal) {
    const std::optional<bool> geometry = holdsTable(connection, "geometry");
    if (geometry == false) refusal = ImportRefusal{ImportRefusal::Reason::NoProjectTables};
    if (geometry != true ||
        executeSql(connection, "INSERT INTO main.geometry (id, data) SELECT id, data FROM source.geometry;") != SQLITE_OK)
        return false;
    const std::optional<bool> property = holdsTable(connection, "property");
    if (!property) return false;
    if (*property &&
        executeSql(connection, "INSERT INTO main.property (id, data) SELECT id, data FROM source.property;") != SQLITE_OK)
        return false;
    SqliteStatement version(connection, "PRAGMA source.user_version;");
    if (!version.isPrepared() || version.step() != SQLITE_ROW) return false;
    const std::string stamp = "PRAGMA main.user_version = " + std::to_string(version.columnInt(0)) + ";";
    version.finalize();
    return executeSql(connection, stamp.c_str()) == SQLITE_OK;
}

// SQLite attaches only a file of the new one's text encoding, which its header gives and
// which cannot change once the file is made.
char const* encodingStatement(fs::path const& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[60] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    switch (header[59]) {
    case 2: return "PRAGMA encoding = 'UTF-16le';";
    case 3: return "PRAGMA encoding = 'UTF-16be';";
    default: return "PRAGMA encoding = 'UTF-8';";
    }
}

bool writeFreshCopy(fs::path const& from, fs::path const& to, std::optional<ImportRefusal>& refusal) {
    sqlite3* opened = nullptr;
    if (openStoreFile(to, true, opened) != SQLITE_OK) return false;
    Connection connection(opened);
    if (executeSql(connection.get(), encodingStatement(from)) != SQLITE_OK) return false;
    SqliteStatement attach(connection.get(), "ATTACH DATABASE ? AS source;");
    const std::string source = from.string();
    if (!attach.isPrepared() || !attach.bindText(1, source) || attach.step() != SQLITE_DONE) return false;
    attach.finalize();
    if (executeSql(connection.get(), "BEGIN;") != SQLITE_OK) return false;
    const bool copied = executeSql(connection.get(), kGeometrySchema) == SQLITE_OK &&
                        executeSql(connection.get(), kPropertySchema) == SQLITE_OK &&
                        copyRows(connection.get(), refusal);
    if (!copied || executeSql(connection.get(), "COMMIT;") != SQLITE_OK) return false;
    if (executeSql(connection.get(), "DETACH DATABASE source;") != SQLITE_OK) return false;
    return sqlite3_close(connection.release()) == SQLITE_OK;
}

}  // namespace

std::optional<ImportRefusal> rebuildImportedDatabase(fs::path const& projectFolder) {
    using Reason = ImportRefusal::Reason;
    const fs::path database = projectFolder / "database";
    std::error_code error;
    const auto status = fs::symlink_status(database, error);
    // A store never leaves its file empty once opened: an empty one would open as a new,
    // blank project.
    if (status.type() == fs::file_type::not_found) return ImportRefusal{Reason::EmptyDatabase};
    if (status.type() != fs::file_type::regular) return ImportRefusal{Reason::Damaged};
    if (fs::file_size(database, error) == 0 && !error) return ImportRefusal{Reason::EmptyDatabase};
    const fs::path fresh = projectFolder / "database.rebuilt";
    removeWithCompanions(fresh);
    std::optional<ImportRefusal> refusal;
    if (!writeFreshCopy(database, fresh, refusal)) {
        ZP_LOG("the imported database in " + projectFolder.string() + " could not be read whole or is no project's");
        removeWithCompanions(fresh);
        return refusal.value_or(ImportRefusal{Reason::Damaged});
    }
    removeWithCompanions(database);
    fs::rename(fresh, database, error);
    if (error) {
        ZP_LOG("cannot put the rebuilt database in place in " + projectFolder.string() + ": " + error.message());
        return ImportRefusal{Reason::Damaged};
    }
    return std::nullopt;
}

}  // namespace zp
