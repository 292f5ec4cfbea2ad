/*
 * Wraps SQLite's C calls so that failures reach the log and each statement handle is freed once. A
 * caller constructs, checks that preparing worked, binds, steps and reads columns, then resets to
 * run the statement again. The connection and the SQL text are kept as plain pointers, so both
 * must outlive the object.
 */
#include "engine/sqlitestatement.h"

#include "engine/base/log.h"

#include <sqlite3.h>

namespace zp {

SqliteStatement::SqliteStatement(sqlite3* connection, char const* sql) : connection(connection), sql(sql) {
    prepareCode = sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr);
    if (prepareCode != SQLITE_OK) {
        // Logged before the finalize, since sqlite3_errmsg describes the connection's latest call.
        logFailure("prepare", prepareCode);
        sqlite3_finalize(statement);
        statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement() { finalize(); }

bool SqliteStatement::bindText(int index, std::string const& text) {
    // Parameters count from 1. Passing the byte length spares SQLite a search for the terminator.
    int code = sqlite3_bind_text(statement, index, text.c_str(), int(text.size()), SQLITE_STATIC);
    if (code != SQLITE_OK) logFailure("bind", code);
    return code == SQLITE_OK;
}

int SqliteStatement::step() {
    int code = sqlite3_step(statement);
    if (code != SQLITE_ROW && code != SQLITE_DONE) logFailure("step", code);
    return code;
}

// Bound values survive a reset, and the error of a failed step is returned again.
bool SqliteStatement::reset() {
    int code = sqlite3_reset(statement);
    if (code != SQLITE_OK) logFailure("reset", code);
    return code == SQLITE_OK;
}

std::optional<std::string> SqliteStatement::columnText(int column) const {
    auto text = sqlite3_column_text(statement, column);
    if (!text) return std::nullopt;
    // The length is asked for after the text, because sqlite3_column_text may convert the value.
    // The copy stays valid after the next step.
    return std::string(reinterpret_cast<char const*>(text), std::size_t(sqlite3_column_bytes(statement, column)));
}

int64_t SqliteStatement::columnInt(int column) const { return sqlite3_column_int64(statement, column); }

int SqliteStatement::finalize() {
    if (!statement) return SQLITE_OK;
    int code = sqlite3_finalize(statement);
    statement = nullptr;
    // finalize repeats the last step's error, which was logged already.
    return code;
}

void SqliteStatement::logFailure(char const* what, int code) const {
    ZP_LOG(std::string("sqlite ") + what + " failed (" + sqlite3_errstr(code) + ": " + sqlite3_errmsg(connection) +
           ") for: " + sql);
}

int executeSql(sqlite3* connection, char const* sql) {
    char* message = nullptr;
    // Runs several statements separated by semicolons, stopping at the first error.
    int code = sqlite3_exec(connection, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK)
        ZP_LOG(std::string("sqlite exec failed (") + (message ? message : sqlite3_errstr(code)) + ") for: " + sql);
    sqlite3_free(message);
    return code;
}

}  // namespace zp
