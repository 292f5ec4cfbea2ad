#include "engine/storefile.h"

#include "engine/base/log.h"

#include <sqlite3.h>

#include <string>
#include <system_error>

namespace zp {

int openStoreFile(std::filesystem::path const& path, bool create, sqlite3*& connection) {
    connection = nullptr;
    // SQLite refuses a link anywhere in the path it is given: the folders above the file
    // (a linked home) are resolved first, so that only the file itself is held to it.
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(path.parent_path(), error);
    if (error) {
        ZP_LOG("cannot open " + path.string() + ": " + error.message());
        return SQLITE_CANTOPEN;
    }
    const std::string file = (folder / path.filename()).string();
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
    int code = sqlite3_open_v2(file.c_str(), &connection, flags, nullptr);
    if (code == SQLITE_OK) {
        for (int option : {SQLITE_DBCONFIG_ENABLE_TRIGGER, SQLITE_DBCONFIG_ENABLE_VIEW, SQLITE_DBCONFIG_TRUSTED_SCHEMA})
            if (code == SQLITE_OK) code = sqlite3_db_config(connection, option, 0, nullptr);
        if (code == SQLITE_OK) code = sqlite3_db_config(connection, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    }
    if (code != SQLITE_OK) {
        ZP_LOG("cannot open " + file + ": " + (connection ? sqlite3_errmsg(connection) : sqlite3_errstr(code)));
        sqlite3_close(connection);
        connection = nullptr;
    }
    return code;
}

}  // namespace zp
