#include "engine/storecompaction.h"

#include "engine/sqlitestatement.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>

namespace zp {

namespace {

// Below this many free pages a rewrite gains too little to be worth the time.
constexpr int64_t kFewestFreePages = 16;

std::optional<int64_t> pragmaValue(sqlite3* connection, char const* pragma) {
    SqliteStatement statement(connection, pragma);
    if (!statement.isPrepared() || statement.step() != SQLITE_ROW) return std::nullopt;
    return statement.columnInt(0);
}

}  // namespace

bool compactWhenMostlyFree(sqlite3* connection) {
    if (!connection) return true;
    const auto pages = pragmaValue(connection, "PRAGMA page_count;");
    const auto free = pragmaValue(connection, "PRAGMA freelist_count;");
    if (!pages || !free || *free < kFewestFreePages || *free * 4 < *pages) return true;
    return executeSql(connection, "VACUUM;") == SQLITE_OK;
}

}  // namespace zp
