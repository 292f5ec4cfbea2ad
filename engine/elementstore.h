// Where the document keeps its project: each element change is written the moment
// it happens, and the project's properties are read and written here. This base
// keeps nothing (a document with no open project changes only in memory); the
// project's SQLite store derives from it.
#pragma once

#include "engine/element.h"
#include "engine/project.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zp {

// What opening and loading a project's file found.
struct StoreOpenReport {
    // Damage was mended: the key index was rebuilt, or rows whose key and document
    // disagreed were made to agree (the key holds).
    bool repaired = false;
    // Damage that cannot be mended: the file is not used.
    bool damaged = false;
    // The copy of the file as it was found, kept beside it before anything was written.
    std::string damagedCopyPath;
    // Rows that could not be read; they stay in the file untouched.
    int unreadableRows = 0;
};

class ElementStore {
public:
    virtual ~ElementStore() = default;

    // Attaches a project and opens its file; closes it again, removing the folder when asked.
    virtual void openProject(std::shared_ptr<Project> /*project*/) {}
    virtual void closeProject(bool /*removeFolder*/) {}
    // Every element row that reads; empty when nothing can be read at all.
    virtual std::optional<std::vector<std::shared_ptr<Element>>> openProject() { return std::nullopt; }
    // The attached project, or null.
    virtual std::shared_ptr<Project> currentProject() { return nullptr; }
    // Whether edits reach the project's file.
    virtual bool isConnected() { return false; }

    // Inserts the element's row or replaces its data.
    virtual void append(std::shared_ptr<Element> const&) {}
    // Rewrites the data of the element's row.
    virtual void update(std::shared_ptr<Element> const&) {}
    virtual void erase(std::shared_ptr<Element> const&) {}
    // Changes only the visibility inside the stored row.
    virtual void updateVisibility(ZephanId const&, Element::VisibilityMode) {}

    virtual void upsertProperty(std::string const& /*key*/, std::string const& /*data*/) {}
    virtual std::optional<std::string> getProperty(std::string const& /*key*/) { return std::nullopt; }
    virtual std::string thumbnailPath() { return {}; }

    // Called once when writes start failing, again only after one succeeded.
    virtual void setWriteFailureHandler(std::function<void()> /*handler*/) {}
    // Called when, after failures, the file holds every change again.
    virtual void setWriteRecoveryHandler(std::function<void()> /*handler*/) {}
    // Writes what is pending now; whether the file holds every change the user made since the open.
    virtual bool holdsEveryChange() { return true; }
    // Why the last write that failed did, as the system said it (a full disk, no rights).
    virtual std::error_code lastWriteError() { return {}; }
    // Between the outermost begin and its end a failing write is not told: the writes the
    // program makes on its own (an opening's) are no changes of the user's to be lost. They
    // stay pending all the same, and go with the next write.
    virtual void beginQuietWrites() {}
    virtual void endQuietWrites() {}
    // Between the outermost begin and its end writes are only collected; the end writes
    // them all in one transaction, so a crash leaves all of them or none.
    virtual void beginBatch() {}
    virtual void endBatch() {}
    // Writes that failed and are written again with the next write that succeeds.
    virtual std::size_t pendingWriteCount() { return 0; }
    virtual StoreOpenReport openReport() { return {}; }
    // The highest elementId among all element rows, read or not; the number of rows.
    virtual std::optional<uint32_t> highestStoredElementId() { return std::nullopt; }
    virtual std::optional<int64_t> elementRowCount() { return std::nullopt; }
};

// Groups the writes made during its life into one transaction of the store.
class StoreBatch {
public:
    explicit StoreBatch(ElementStore& store) : store(store) { store.beginBatch(); }
    ~StoreBatch() { store.endBatch(); }
    StoreBatch(StoreBatch const&) = delete;
    StoreBatch& operator=(StoreBatch const&) = delete;

private:
    ElementStore& store;
};

// Keeps the store's failures untold during its life (ElementStore::beginQuietWrites).
class QuietWrites {
public:
    explicit QuietWrites(ElementStore& store) : store(store) { store.beginQuietWrites(); }
    ~QuietWrites() { store.endQuietWrites(); }
    QuietWrites(QuietWrites const&) = delete;
    QuietWrites& operator=(QuietWrites const&) = delete;

private:
    ElementStore& store;
};

}  // namespace zp
