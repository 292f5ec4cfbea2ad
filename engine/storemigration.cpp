/*
 * Walks the geometry rows, parses each JSON document, writes back those that gained a flag, then
 * stamps the file's version. The stamp comes last, so it stands for a complete scan; an earlier
 * stop leaves the version as it was. Rows rewritten before such a stop are not undone here, and
 * the next run passes over them.
 */
#include "engine/storemigration.h"

#include "engine/base/log.h"
#include "engine/sqlitestatement.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace zp {

namespace {

// Gives every curve of a sketch document the "isconstruction" flag; true when one changed.
bool addConstructionFlags(nlohmann::json& document) {
    if (!document.is_object()) return false;
    auto type = document.find("_type");
    auto curves = document.find("geometry2D");
    if (type == document.end() || *type != "sketchel" || curves == document.end() || !curves->is_array())
        return false;
    bool changed = false;
    // For example [null, {}, {"isconstruction": true}] becomes two curves with the flag false, and
    // the third keeps its true.
    for (auto& curve : *curves) {
        if (curve.is_null()) {
            curve = nlohmann::json{{"isconstruction", false}};
            changed = true;
        } else if (curve.is_object()) {
            if (curve.contains("isconstruction")) continue;
            curve["isconstruction"] = false;
            changed = true;
        } else {
            // Ends the whole migration, not just this row.
            throw std::invalid_argument("a sketch curve is neither an object nor null");
        }
    }
    return changed;
}

}  // namespace

int migrateDBTo20250320(sqlite3* connection) {
    SqliteStatement select(connection, "SELECT id, data FROM geometry;");
    // A file without a geometry table stops here, unstamped.
    if (!select.isPrepared()) return 0;
    SqliteStatement update(connection, "UPDATE geometry SET data = ? WHERE id = ?;");
    if (!update.isPrepared()) return 0;
    int code = SQLITE_ROW;
    try {
        while ((code = select.step()) == SQLITE_ROW) {
            auto id = select.columnText(0);
            auto data = select.columnText(1);
            if (!id || !data) throw std::invalid_argument("a NULL id or document");
            auto document = nlohmann::json::parse(*data);
            if (!addConstructionFlags(document)) continue;
            // Named so that it lives through the step: bindText hands SQLite a pointer, not a
            // copy.
            const std::string text = document.dump();
            update.bindText(1, text);
            update.bindText(2, *id);
            if (update.step() != SQLITE_DONE) throw std::runtime_error("the rewrite of " + *id + " failed");
            // SQLite refuses new bindings on a stepped statement until it is reset.
            update.reset();
        }
    } catch (std::exception const& error) {
        ZP_LOG(std::string("database upgrade stopped, will retry at the next open: ") + error.what());
        return 0;
    }
    // A scan that ended in an error has not seen every row: no stamp yet.
    if (code != SQLITE_DONE) return 0;
    select.finalize();
    update.finalize();
    // The number must match kCurrentStoreVersion.
    return executeSql(connection, "PRAGMA user_version = 20250320;");
}

}  // namespace zp
