#include "engine/sqlitedatabase.h"

#include "engine/base/dispatch.h"
#include "engine/base/log.h"
#include "engine/base/writablefolder.h"
#include "engine/jsondocument.h"
#include "engine/projectid.h"
#include "engine/sqlitestatement.h"
#include "engine/storecompaction.h"
#include "engine/storefile.h"
#include "engine/storemigration.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <set>

namespace zp {

namespace {

std::optional<uint32_t> elementIdOfKey(std::string const& key) {
    auto first = key.find(':');
    auto second = key.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) return std::nullopt;
    uint32_t value = 0;
    auto [end, error] = std::from_chars(key.data() + first + 1, key.data() + second, value);
    if (error != std::errc() || end != key.data() + second) return std::nullopt;
    // The reference number is no element's: counting it would wrap the element counter.
    if (value == ZephanId::kReferenceElementId) return std::nullopt;
    return value;
}

// The identity a key names, only when the key is exactly how that identity is written
// (so no other key can name the same element) and names an element.
std::optional<ZephanId> identityOfKey(std::string const& key) {
    unsigned type = 0, elementId = 0, topologyId = 0;
    char const* p = key.data();
    char const* end = key.data() + key.size();
    for (unsigned* field : {&type, &elementId, &topologyId}) {
        auto [next, error] = std::from_chars(p, end, *field);
        if (error != std::errc()) return std::nullopt;
        p = next;
        if (field != &topologyId) {
            if (p == end || *p != ':') return std::nullopt;
            ++p;
        }
    }
    if (p != end || type > 255 || elementId == ZephanId::kReferenceElementId) return std::nullopt;
    ZephanId id(uint8_t(type), elementId, topologyId);
    if (id.toStorageKey() != key) return std::nullopt;
    return id;
}

// "ok" from SQLite's check of the whole file, indexes against their tables included.
bool passesIntegrityCheck(sqlite3* connection) {
    SqliteStatement check(connection, "PRAGMA integrity_check;");
    if (!check.isPrepared() || check.step() != SQLITE_ROW) return false;
    const bool ok = check.columnText(0) == std::optional<std::string>("ok");
    return ok && check.step() == SQLITE_DONE;
}

// Why the write that just failed did. A full file system is always that; else the
// folder is asked, since SQLite's last system error may be that of a later look-up (a
// journal it then found missing) rather than of the file it could not make.
std::error_code writeErrorOf(sqlite3* connection, std::filesystem::path const& folder) {
    if (sqlite3_errcode(connection) == SQLITE_FULL) return std::make_error_code(std::errc::no_space_on_device);
    if (auto refused = whyFolderIsNotWritable(folder)) return *refused;
    if (const int system = sqlite3_system_errno(connection); system != 0) return {system, std::generic_category()};
    return std::make_error_code(std::errc::io_error);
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
    projectLock.reset();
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
    report = {};
    if (!project) return;
    writesFailing = quietFailure = false;
    lastError.clear();
    // Before the file is touched: opening checks and mends it, and a second program
    // writing the same rows would hand out the same element ids as this one.
    projectLock.emplace(project->path);
    if (projectLock->state() == ProjectLock::State::HeldElsewhere) {
        ZP_LOG("the project " + project->path + " is open in another program: it is not opened here");
        projectLock.reset();
        return;
    }
    const std::string path = (std::filesystem::path(project->path) / "database").string();
    sqlite3* connection = nullptr;
    if (openStoreFile(path, true, connection) != SQLITE_OK) return;
    if (!checkIntegrity(connection, path)) return;
    upgradeDBIfNeeded(connection);
    // The schema is the first statement that must write; a file it fails on (not a
    // database, read-only, locked) is not used at all, so no edit is silently lost.
    if (executeSql(connection, kGeometrySchema) != SQLITE_OK || executeSql(connection, kPropertySchema) != SQLITE_OK) {
        ZP_LOG("cannot use " + path + ": the project is not connected to its database");
        lastError = writeErrorOf(connection, project->path);
        sqlite3_close(connection);
        return;
    }
    db = connection;
}

bool SqliteDatabase::checkIntegrity(sqlite3*& connection, std::string const& path) {
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 || error) return true;  // a new file
    if (passesIntegrityCheck(connection)) return true;
    ZP_LOG("the project database " + path + " is damaged");
    // Nothing is written before the file as found is safe beside it.
    sqlite3_close(connection);
    connection = nullptr;
    keepDamagedCopy(path);
    if (openStoreFile(path, false, connection) == SQLITE_OK &&
        executeSql(connection, "REINDEX;") == SQLITE_OK && passesIntegrityCheck(connection)) {
        ZP_LOG("the indexes of " + path + " were rebuilt; the rows are intact");
        report.repaired = true;
        return true;
    }
    ZP_LOG("the tables of " + path + " are damaged: the project is not opened");
    sqlite3_close(connection);
    connection = nullptr;
    report.damaged = true;
    return false;
}

void SqliteDatabase::keepDamagedCopy(std::string const& path) {
    if (!report.damagedCopyPath.empty()) return;
    namespace fs = std::filesystem;
    std::error_code error;
    // Never over an earlier copy: each holds what one open found.
    fs::path copy = path + ".damaged";
    for (int n = 2; fs::exists(copy, error); ++n) copy = path + ".damaged-" + std::to_string(n);
    if (fs::copy_file(path, copy, error) && !error) {
        report.damagedCopyPath = copy.string();
        if (fs::exists(path + "-journal", error)) fs::copy_file(path + "-journal", copy.string() + "-journal", error);
    } else {
        ZP_LOG("cannot keep a copy of the damaged " + path + ": " + error.message());
    }
}

void SqliteDatabase::closeProject(bool removeFolder) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex);
        // A last try for what is still pending.
        if (db && !pending.empty()) notify = retryPending();
        // A closing is waited for anyway: the time to give back what deletes left free.
        if (db && pending.empty() && !removeFolder && !compactWhenMostlyFree(db))
            ZP_LOG("the project database could not be compacted; it keeps its size");
        pending.clear();
        batchDepth = 0;
        closeConnection();
        // Let go before the folder goes: an open lock file would keep it on NFS.
        projectLock.reset();
        if (removeFolder && project) removeProjectFolder(project->path);
        project.reset();
    }
    if (notify) notify();
}

std::optional<std::vector<std::shared_ptr<Element>>> SqliteDatabase::openProject() {
    std::function<void()> notify;
    std::vector<std::shared_ptr<Element>> elements;
    {
        std::lock_guard lock(mutex);
        if (!project || !db) return std::nullopt;
        SqliteStatement select(db, "SELECT id, data FROM geometry;");
        if (!select.isPrepared()) return std::nullopt;
        std::set<uint32_t> elementIds;
        std::vector<std::shared_ptr<Element>> rekeyed;
        int unreadable = 0;
        int code = SQLITE_ROW;
        // Parsing is most of a large project's load and needs nothing shared: each batch
        // of rows is parsed side by side, then turned into elements one by one in row
        // order. Batches keep the parsed documents of a large project from piling up.
        constexpr std::size_t kBatch = 256;
        std::vector<std::optional<std::string>> keys, texts;
        std::vector<nlohmann::json> documents;
        auto readBatch = [&] {
            keys.clear();
            texts.clear();
            // Once the scan has ended (done or failed) it is not stepped again.
            while (code == SQLITE_ROW && keys.size() < kBatch && (code = select.step()) == SQLITE_ROW) {
                keys.push_back(select.columnText(0));
                texts.push_back(select.columnText(1));
            }
            documents.assign(texts.size(), nlohmann::json());
            concurrentPerform(texts.size(), [&](std::size_t i) {
                if (texts[i]) documents[i] = nlohmann::json::parse(*texts[i], nullptr, false);
            });
            return !keys.empty();
        };
        while (readBatch()) {
            for (std::size_t row = 0; row < documents.size(); ++row) {
                auto const& key = keys[row];
                nlohmann::json const& document = documents[row];
                // A row that does not read is skipped and kept untouched: a later build may read it.
                std::shared_ptr<Element> element;
                try {
                    if (!document.is_discarded() && !document.is_null()) element = codec.read(document);
                } catch (std::exception const&) {
                }
                auto id = key ? identityOfKey(*key) : std::nullopt;
                // The key holds: it is what every later write of the element goes to. A key of
                // another kind of element, or one more element with the same number, is damage
                // that cannot be mended by picking one.
                if (!element || !id || id->type != element->zephanId.type || elementIds.contains(id->elementId)) {
                    ++unreadable;
                    continue;
                }
                if (element->zephanId != *id) {
                    ZP_LOG("row " + *key + " names another identity; the key holds");
                    element->zephanId = *id;
                    rekeyed.push_back(element);
                }
                elementIds.insert(id->elementId);
                elements.push_back(std::move(element));
            }
        }
        // A scan that ended in an error has not seen every row: that is no project.
        if (code != SQLITE_DONE) {
            ZP_LOG("the rows of the project database could not all be read");
            report.damaged = true;
            return std::nullopt;
        }
        report.unreadableRows = unreadable;
        select.finalize();
        if (!rekeyed.empty()) {
            report.repaired = true;
            keepDamagedCopy((std::filesystem::path(project->path) / "database").string());
            for (auto const& element : rekeyed)
                if (auto document = documentText(element))
                    enqueue({PendingWrite::Kind::Element, element->zephanId.toStorageKey(), *document, false});
            notify = noteWriteResult(flushPending());
        }
    }
    if (notify) notify();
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

std::function<void()> SqliteDatabase::noteWriteResult(bool ok) {
    if (ok) {
        quietFailure = false;
        if (!writesFailing) return nullptr;
        writesFailing = false;
        return writeRecoveryHandler;
    }
    if (quietDepth > 0) {
        quietFailure = true;
        return nullptr;
    }
    if (writesFailing) return nullptr;
    writesFailing = true;
    return writeFailureHandler;
}

std::function<void()> SqliteDatabase::retryPending() {
    const bool onlyQuiet = quietFailure && !writesFailing;
    const bool ok = flushPending();
    if (!ok && onlyQuiet) return nullptr;
    return noteWriteResult(ok);
}

std::optional<std::string> SqliteDatabase::storedRow(std::string const& key) {
    SqliteStatement select(db, "SELECT data FROM geometry WHERE id = ?;");
    if (!select.isPrepared() || !select.bindText(1, key) || select.step() != SQLITE_ROW) return std::nullopt;
    return select.columnText(0);
}

void SqliteDatabase::enqueue(PendingWrite change) { pending.push(std::move(change)); }

void SqliteDatabase::write(PendingWrite change) {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex);
        if (!project) return;  // no project open: there is nothing to write to
        enqueue(std::move(change));
        if (batchDepth > 0) return;
        notify = noteWriteResult(flushPending());
    }
    if (notify) notify();
}

namespace {

constexpr char const* kUpsertRow =
    "INSERT INTO geometry (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET data = excluded.data;";

// Runs a kept statement once with the row's key and text; SQLITE_DONE when it did.
int runWith(std::optional<SqliteStatement>& statement, sqlite3* db, char const* sql, std::string const& first,
            std::string const& second) {
    if (!statement) statement.emplace(db, sql);
    if (!statement->isPrepared()) return statement->prepareResult();
    if (!statement->bindText(1, first) || !statement->bindText(2, second)) return SQLITE_ERROR;
    const int stepped = statement->step();
    // Ready for the next row; a failed step's code was taken above.
    sqlite3_reset(statement->handle());
    return stepped;
}

}  // namespace

bool SqliteDatabase::apply(PendingWrite const& change, RowStatements& statements) {
    switch (change.kind) {
        case PendingWrite::Kind::Element: {
            // Catching up after failures: a row the file already holds as it is now (a
            // failed removal undone) is not written again, which on a nearly full disk
            // could fail for the room its journal takes.
            if ((writesFailing || quietFailure) && storedRow(change.key) == change.text) return true;
            if (change.updateFirst) {
                if (runWith(statements.update, db, "UPDATE geometry SET data = ? WHERE id = ?;", change.text,
                            change.key) != SQLITE_DONE)
                    return false;
                if (sqlite3_changes(db) > 0) return true;
                // The element is in the document, so its row must be in the file.
                ZP_LOG("the row " + change.key + " was missing and is written again");
            }
            return runWith(statements.upsert, db, kUpsertRow, change.key, change.text) == SQLITE_DONE;
        }
        case PendingWrite::Kind::Erase: {
            SqliteStatement statement(db, "DELETE FROM geometry WHERE id = ?;");
            return statement.isPrepared() && statement.bindText(1, change.key) && statement.step() == SQLITE_DONE;
        }
        case PendingWrite::Kind::Visibility: {
            SqliteStatement statement(
                db, "UPDATE geometry SET data = json_replace (data, '$.visibility.data',?) WHERE id = ?;");
            if (!statement.isPrepared() || !statement.bindText(1, change.text) || !statement.bindText(2, change.key) ||
                statement.step() != SQLITE_DONE)
                return false;
            if (sqlite3_changes(db) == 0) ZP_LOG("no row " + change.key + " to show or hide");
            return true;
        }
        case PendingWrite::Kind::Property: {
            SqliteStatement statement(
                db, "INSERT INTO property (id, data) VALUES (?, ?) ON CONFLICT(id) DO UPDATE SET data = excluded.data;");
            return statement.isPrepared() && statement.bindText(1, change.key) && statement.bindText(2, change.text) &&
                   statement.step() == SQLITE_DONE;
        }
    }
    return false;
}

bool SqliteDatabase::flushPending() {
    if (pending.empty()) return true;
    if (!db) return false;
    // One change alone is one statement, atomic by itself; more go in one transaction.
    const bool transaction = pending.size() > 1 || pending.first()->updateFirst;
    if (transaction && executeSql(db, "BEGIN IMMEDIATE;") != SQLITE_OK) {
        lastError = writeErrorOf(db, project->path);
        return false;
    }
    RowStatements statements;
    bool ok = pending.each([&](PendingWrite const& change) { return apply(change, statements); });
    if (ok && transaction) ok = executeSql(db, "COMMIT;") == SQLITE_OK;
    if (!ok) lastError = writeErrorOf(db, project->path);
    // A failed statement or commit may have ended the transaction already.
    if (!ok && !sqlite3_get_autocommit(db)) executeSql(db, "ROLLBACK;");
    if (ok) pending.clear();
    return ok;
}

void SqliteDatabase::beginBatch() {
    std::lock_guard lock(mutex);
    ++batchDepth;
}

void SqliteDatabase::endBatch() {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex);
        if (batchDepth == 0 || --batchDepth > 0) return;
        if (project) notify = noteWriteResult(flushPending());
    }
    if (notify) notify();
}

std::size_t SqliteDatabase::pendingWriteCount() {
    std::lock_guard lock(mutex);
    return pending.size();
}

StoreOpenReport SqliteDatabase::openReport() {
    std::lock_guard lock(mutex);
    return report;
}

void SqliteDatabase::append(std::shared_ptr<Element> const& element) {
    // With no project the row goes nowhere, and a body's row costs a transmit.
    if (!currentProject()) return;
    const auto text = documentText(element);
    if (!text) return reportUnwritable();
    write({PendingWrite::Kind::Element, element->zephanId.toStorageKey(), *text, false});
}

int SqliteDatabase::append(sqlite3* connection, std::string const& key, std::string const& data) {
    if (!connection) return SQLITE_MISUSE;
    SqliteStatement insert(connection, kUpsertRow);
    if (!insert.isPrepared()) return insert.prepareResult();
    insert.bindText(1, key);
    insert.bindText(2, data);
    const int stepped = insert.step();
    const int finalized = insert.finalize();
    return stepped == SQLITE_DONE ? finalized : stepped;
}

void SqliteDatabase::update(std::shared_ptr<Element> const& element) {
    if (!currentProject()) return;
    const auto text = documentText(element);
    if (!text) return reportUnwritable();
    write({PendingWrite::Kind::Element, element->zephanId.toStorageKey(), *text, true});
}

void SqliteDatabase::erase(std::shared_ptr<Element> const& element) {
    write({PendingWrite::Kind::Erase, element->zephanId.toStorageKey(), {}, false});
}

void SqliteDatabase::updateVisibility(ZephanId const& id, Element::VisibilityMode mode) {
    write({PendingWrite::Kind::Visibility, id.toStorageKey(), mode == Element::Visible ? "d" : "i", false});
}

void SqliteDatabase::upsertProperty(std::string const& key, std::string const& data) {
    write({PendingWrite::Kind::Property, key, data, false});
}

void SqliteDatabase::reportUnwritable() {
    std::function<void()> notify;
    {
        std::lock_guard lock(mutex);
        if (!project) return;
        notify = noteWriteResult(false);
    }
    if (notify) notify();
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

void SqliteDatabase::setWriteRecoveryHandler(std::function<void()> handler) {
    std::lock_guard lock(mutex);
    writeRecoveryHandler = std::move(handler);
}

bool SqliteDatabase::holdsEveryChange() {
    std::function<void()> notify;
    bool holds = true;
    {
        std::lock_guard lock(mutex);
        if (!project) return true;
        // Nothing pending is no write: it must not end a streak whose change was lost
        // before it could be queued (an element without a document).
        if (!pending.empty()) notify = retryPending();
        // What only the program wrote on its own and could not (an opening's) is no change of the user's.
        holds = db && !writesFailing && (pending.empty() || quietFailure);
    }
    if (notify) notify();
    return holds;
}

std::error_code SqliteDatabase::lastWriteError() {
    std::lock_guard lock(mutex);
    return lastError;
}

void SqliteDatabase::beginQuietWrites() {
    std::lock_guard lock(mutex);
    ++quietDepth;
}

void SqliteDatabase::endQuietWrites() {
    std::lock_guard lock(mutex);
    if (quietDepth > 0) --quietDepth;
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
