// The lockable handle of the open document: the one way in is perform, which
// runs a piece of work with the document while holding the document lock.
#pragma once

#include "engine/database.h"

#include <memory>
#include <mutex>
#include <string>

namespace zp {

class AtomicDatabase {
public:
    AtomicDatabase() : database(std::make_shared<Database>()) {}

    // Runs work under the lock and hands back its result; an exception is
    // rethrown in the caller's thread after the lock is released.
    template <class Work> auto perform(Work&& work) -> decltype(work(std::shared_ptr<Database>())) {
        std::lock_guard lock(mutex);
        std::shared_ptr<Database> document = database;
        return work(document);
    }

    // "thumbnail.png" in the open project's folder, read under the lock.
    std::string thumbnailPath() {
        return perform([](std::shared_ptr<Database> const& document) { return document->storage->thumbnailPath(); });
    }

    std::shared_ptr<Database> database;
    std::mutex mutex;
};

}  // namespace zp
