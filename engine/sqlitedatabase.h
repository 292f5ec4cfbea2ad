// The project's SQLite file "database": one row per element and per project property,
// each a key and a JSON document. Each change (or each batch of changes) commits in one
// transaction; a change that fails stays pending and goes again with the next write.
#pragma once

#include "engine/element.h"
#include "engine/elementrowcodec.h"
#include "engine/elementstore.h"
#include "engine/pendingwrites.h"
#include "engine/project.h"
#include "engine/projectlock.h"
#include "engine/sqlitestatement.h"
#include "engine/zephanid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

struct sqlite3;

namespace zp {

class SqliteDatabase : public ElementStore {
public:
    explicit SqliteDatabase(ElementRowCodec codec = defaultElementRowCodec());
    ~SqliteDatabase() override;
    SqliteDatabase(SqliteDatabase const&) = delete;
    SqliteDatabase& operator=(SqliteDatabase const&) = delete;

    // Attaches the project and opens (or creates) its file, bringing it up to date. When
    // the file cannot be used, or another program has the project open, the project stays
    // attached without a connection.
    void openProject(std::shared_ptr<Project> project) override;
    // Closes the file; removeFolder also deletes the project folder (only a real one).
    void closeProject(bool removeFolder) override;
    // Every element row that reads; empty without a connection.
    std::optional<std::vector<std::shared_ptr<Element>>> openProject() override;
    std::shared_ptr<Project> currentProject() override;

    // An element whose document cannot be made is not written (its last good row
    // stays) and counts as a failed write.
    void append(std::shared_ptr<Element> const& element) override;
    static int append(sqlite3* connection, std::string const& key, std::string const& data);
    void update(std::shared_ptr<Element> const& element) override;
    void erase(std::shared_ptr<Element> const& element) override;
    void updateVisibility(ZephanId const& id, Element::VisibilityMode mode) override;
    void upsertProperty(std::string const& key, std::string const& data) override;
    std::optional<std::string> getProperty(std::string const& key) override;
    std::string thumbnailPath() override;

    // Version check and migration: an SQLite result, -1 without a connection, 17 for a newer file.
    static int upgradeDBIfNeeded(sqlite3* connection);

    // Whether the file is open and usable; an attached project without it loses every edit.
    bool isConnected() override;
    // Called (outside the store's lock) when a write fails after the last one succeeded,
    // so a caller can show one message per failure streak.
    void setWriteFailureHandler(std::function<void()> handler) override;
    void setWriteRecoveryHandler(std::function<void()> handler) override;
    // False also when a change could not be turned into its row, though nothing is pending;
    // true when all that is pending is what quiet writes could not write.
    bool holdsEveryChange() override;
    std::error_code lastWriteError() override;
    void beginQuietWrites() override;
    void endQuietWrites() override;
    // The highest elementId among all element row keys, readable documents or not.
    std::optional<uint32_t> highestStoredElementId() override;
    // The number of element rows; empty without a connection.
    std::optional<int64_t> elementRowCount() override;
    void beginBatch() override;
    void endBatch() override;
    std::size_t pendingWriteCount() override;
    StoreOpenReport openReport() override;

private:
    // Turns an element into its row text; invalid UTF-8 in names is replaced, never fatal.
    // None (logged) when the element has no document.
    std::optional<std::string> documentText(std::shared_ptr<Element> const& element) const;
    // Queues one write under the lock and, outside a batch, writes everything pending.
    void write(PendingWrite change);
    // Queues a change, dropping earlier ones it supersedes.
    void enqueue(PendingWrite change);
    // Writes every pending change in one transaction; all stay pending on failure.
    bool flushPending();
    // The statements a flush runs for each row, prepared once for all of them.
    struct RowStatements {
        std::optional<SqliteStatement> upsert, update;
    };
    bool apply(PendingWrite const& change, RowStatements& statements);
    // Ends a write attempt: a failure after a success calls the failure handler, the first
    // success after failures the recovery handler (either outside the lock).
    std::function<void()> noteWriteResult(bool ok);
    // Writes what is pending with no new change: a failure of only what quiet writes left
    // stays as quiet as they were.
    std::function<void()> retryPending();
    // The row as the file holds it; none without one.
    std::optional<std::string> storedRow(std::string const& key);
    // Checks the file before anything is written; a damaged index is rebuilt, a damaged
    // table leaves the file unused. False when the file must not be used.
    bool checkIntegrity(sqlite3*& connection, std::string const& path);
    // Copies the file as it is now beside it, once per open.
    void keepDamagedCopy(std::string const& path);
    // An element without a document: its last good row stays, and it counts as a failed write.
    void reportUnwritable();
    void closeConnection();

    ElementRowCodec codec;
    std::function<void()> writeFailureHandler;
    std::function<void()> writeRecoveryHandler;
    bool writesFailing = false;
    // A write failed while quiet: told by no handler, and not yet written.
    bool quietFailure = false;
    int quietDepth = 0;
    std::error_code lastError;
    PendingWrites pending;
    int batchDepth = 0;
    StoreOpenReport report;

    std::shared_ptr<Project> project;
    // Held from before the file is first touched until it is closed.
    std::optional<ProjectLock> projectLock;
    sqlite3* db = nullptr;
    std::mutex mutex;
};

}  // namespace zp
