#include "engine/sqlitedatabase.h"

#include "engine/base/log.h"
#include "engine/jsondocument.h"
#include "engine/projectid.h"
#include "engine/sqlitestatement.h"
#include "engine/storemigration.h"

#include <sqlite3.h>

#include <charconv>
#include <exception>
#include <filesystem>

namespace zp {

namespace {

constexpr char const* kGeometrySchema =
    "CREATE TABLE IF NOT EXISTS geometry (id TEXT PRIMARY KEY, data TEXT);"
    "CREATE INDEX IF NOT EXISTS idx_geometry_id ON geometry(id);";
constexpr char const* kPropertySchema =
    "CREATE TABLE IF NOT EXISTS property (id TEXT PRIMARY KEY, data TEXT);"
    "CREATE INDEX IF NOT EXISTS idx_property_id ON property(id);";

std::optional<uint32_t> elementIdOfKey(std::string const& key) {
    auto first = key.find(':');
    auto second = key.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(key.data() + first + 1, key.data() + second, value);
    if (error != std::errc() || end != key.data() + second) return std::nullopt;
    return value;
}

bool geometryTableExists(sqlite3* connection) {
    SqliteStatement query(connection, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'geometry';");
    return query.isPrepared() && query.step() == SQLITE_ROW;
}

}  // namespace

SqliteDatabase::SqliteDatabase(ElementRowCodec codec) : codec(std::move(codec)) {}

SqliteDatabase::~SqliteDatabase() {
    std::lock_guard lock(mutex);
    if (db) sqlite3_close(db);
    db = nullptr;
    project.reset();
}

void SqliteDatabase::closeConnection() {
    if (!db) return;
    sqlite3_db_cacheflush(db);
    if (sqlite3_close(db) != SQLITE_OK) ZP_LOG(std::string("sqlite close failed: ") + sqlite3_errmsg(db));
    db = nullptr;
}

void SqliteDatabase::openProject(std::shared_ptr<Project> newProject) {
    closeProject(false);
    std::lock_guard lock(mutex);
    project = std::move(newProject);
    if (!project) return;
    writesFailing = false;
    const std::string path = (std::filesystem::path(project->path) / "database").string();
    sqlite3* connection = nullptr;
    int code = sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
        ZP_LOG("cannot open " + path + ": " + (connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code)));
        sqlite3_close(connection);
        return;
    }
    upgradeDBIfNeeded(connection);
    // The schema is the first statement that must write; a file it fails on (not a
    // database, read-only, locked) is not used at all, so no edit is silently lost.
    if (executeSql(connection, kGeometrySchema) != SQLITE_OK || executeSql(connection, kPropertySchema) != SQLITE_OK) {
        ZP_LOG("cannot use " + path + ": the project is not connected to its database");
        sqlite3_close(connection);
        return;
    }
    db = connection;
}

void SqliteDatabase::closeProject(bool removeFolder) {
    std::lock_guard lock(mutex);
    closeConnection();
    if (removeFolder && project) removeProjectFolder(project->path);
    project.reset();
}

std::optional<std::vector<std::shared_ptr<Element>>> SqliteDatabase::openProject() {
    std::lock_guard lock(mutex);
    if (!project || !db) return std::nullopt;
    SqliteStatement select(db, "SELECT data FROM geometry;");
    if (!select.isPrepared()) return std::nullopt;
    std::vector<std::shared_ptr<Element>> elements;
    while (select.step() == SQLITE_ROW) {
        auto text = select.columnText(0);
        if (!text) continue;
        // A row that does not read is skipped and kept: a later build may read it.
        try {
            auto document = nlohmann::json::parse(*text, nullptr, false);
            if (document.is_discarded()) continue;
            if (auto element = codec.read(document)) elements.push_back(std::move(element));
        } catch (std::exception const&) {
        }
    }
    return elements;
}

std::optional<std::string> SqliteDatabase::documentText(std::shared_ptr<Element> const& element) const {
    try {
        return zp::documentText(codec.write(element));
    } catch (std::exception const& error) {
        ZP_LOG("cannot write the document of element " + element->zephanId.toStorageKey() + ": " + error.what());
        return std::nullopt;
    }
}

std::shared_ptr<Project> SqliteDatabase::currentProject() {
    std::lock_guard lock(mutex);
    return project;
}

void SqliteDatabase::write(std::function<bool(sqlite3*)> const& statement) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex);
        if (!project) return;  // no project open: there is nothing to write to
        bool ok = db && statement(db);
        if (ok) {
            writesFailing = false;
        } else if (!writesFailing) {
            writesFailing = true;
            notify = writeFailureHandler;
        }
    }
    if (notify) notify();
}

void SqliteDatabase::append(std::shared_ptr<Element> const& element) {
    const std::string key = element->zephanId.toStorageKey();
    const auto text = documentText(element);
    write([&](sqlite3* connection) { return text && append(connection, key, *text) == SQLITE_OK; });
}

int SqliteDatabase::append(sqlite3* connection, std::string key, std::string data) {
    if (!connection) return SQLITE_MISUSE;
    SqliteStatement insert(
        connection,
        "INSERT INTO geometry (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET data = excluded.data;");
    if (!insert.isPrepared()) return insert.prepareResult();
    insert.bindText(1, key);
    insert.bindText(2, data);
    insert.step();
    return insert.finalize();
}

void SqliteDatabase::update(std::shared_ptr<Element> const& element) {
    const auto text = documentText(element);
    const std::string key = element->zephanId.toStorageKey();
    write([&](sqlite3* connection) {
        if (!text) return false;
        SqliteStatement statement(connection, "UPDATE geometry SET data = ? WHERE id = ?;");
        return statement.isPrepared() && statement.bindText(1, *text) && statement.bindText(2, key) &&
               statement.step() == SQLITE_DONE;
    });
}

void SqliteDatabase::erase(std::shared_ptr<Element> const& element) {
    const std::string key = element->zephanId.toStorageKey();
    write([&](sqlite3* connection) {
        SqliteStatement statement(connection, "DELETE FROM geometry WHERE id = ?;");
        return statement.isPrepared() && statement.bindText(1, key) && statement.step() == SQLITE_DONE;
    });
}

void SqliteDatabase::updateVisibility(ZephanId const& id, Element::VisibilityMode mode) {
    const std::string key = id.toStorageKey();
    const std::string value = mode == Element::Visible ? "d" : "i";
    write([&](sqlite3* connection) {
        SqliteStatement statement(connection,
                                  "UPDATE geometry SET data = json_replace (data, '$.visibility.data',?) WHERE id = ?;");
        return statement.isPrepared() && statement.bindText(1, value) && statement.bindText(2, key) &&
               statement.step() == SQLITE_DONE;
    });
}

void SqliteDatabase::upsertProperty(std::string const& key, std::string const& data) {
    write([&](sqlite3* connection) {
        SqliteStatement statement(
            connection,
            "INSERT INTO property (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET data = excluded.data;");
        return statement.isPrepared() && statement.bindText(1, key) && statement.bindText(2, data) &&
               statement.step() == SQLITE_DONE;
    });
}

std::optional<std::string> SqliteDatabase::getProperty(std::string const& key) {
    std::lock_guard lock(mutex);
    if (!project || !db) return std::nullopt;
    SqliteStatement select(db, "SELECT data FROM PROPERTY WHERE id = ?");
    if (!select.isPrepared() || !select.bindText(1, key) || select.step() != SQLITE_ROW) return std::nullopt;
    return select.columnText(0);
}

std::string SqliteDatabase::thumbnailPath() {
    std::lock_guard lock(mutex);
    if (!project) return {};
    return (std::filesystem::path(project->path) / "thumbnail.png").string();
}

int SqliteDatabase::upgradeDBIfNeeded(sqlite3* connection) {
    if (!connection) return -1;
    SqliteStatement pragma(connection, "PRAGMA user_version;");
    if (!pragma.isPrepared()) return pragma.prepareResult();
    if (pragma.step() == SQLITE_ROW) {
        const int64_t version = pragma.columnInt(0);
        pragma.finalize();
        if (version > kCurrentStoreVersion) {
            ZP_LOG("the project database was written by a newer version (" + std::to_string(version) + ")");
            return 17;
        }
        if (version == kCurrentStoreVersion) return 0;
        // An unstamped file that already holds a table may hold old sketch rows too.
        if (version != 0 || geometryTableExists(connection)) return migrateDBTo20250320(connection);
    } else {
        pragma.finalize();
    }
    return executeSql(connection, "PRAGMA user_version = 20250320;");
}

bool SqliteDatabase::isConnected() {
    std::lock_guard lock(mutex);
    return project && db;
}

void SqliteDatabase::setWriteFailureHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex);
    writeFailureHandler = std::move(handler);
}

std::optional<uint32_t> SqliteDatabase::highestStoredElementId() {
    std::lock_guard lock(mutex);
    if (!project || !db) return std::nullopt;
    SqliteStatement select(db, "SELECT id FROM geometry;");
    if (!select.isPrepared()) return std::nullopt;
    std::optional<uint32_t> highest;
    while (select.step() == SQLITE_ROW) {
        auto key = select.columnText(0);
        if (auto elementId = key ? elementIdOfKey(*key) : std::nullopt)
            highest = std::max(highest.value_or(0), *elementId);
    }
    return highest;
}

std::optional<int64_t> SqliteDatabase::elementRowCount() {
    std::lock_guard lock(mutex);
    if (!project || !db) return std::nullopt;
    SqliteStatement count(db, "SELECT count(*) FROM geometry;");
    if (!count.isPrepared() || count.step() != SQLITE_ROW) return std::nullopt;
    return count.columnInt(0);
}

}  // namespace zp
