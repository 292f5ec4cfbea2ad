// One prepared SQLite statement for the length of one call: prepared on construction,
// finalized on destruction, every failure logged with the statement's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace zp {

class SqliteStatement {
public:
    SqliteStatement(sqlite3* connection, char const* sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement const&) = delete;
    SqliteStatement& operator=(SqliteStatement const&) = delete;

    bool isPrepared() const { return statement != nullptr; }
    sqlite3_stmt* handle() const { return statement; }
    int prepareResult() const { return prepareCode; }

    // The text must stay alive until the statement is finalized.
    bool bindText(int index, std::string const& text);
    // SQLITE_ROW, SQLITE_DONE or the error (logged).
    int step();
    bool reset();
    // Null for a NULL column.
    std::optional<std::string> columnText(int column) const;
    int64_t columnInt(int column) const;
    // Finalizes now and gives the result; later calls give SQLITE_OK.
    int finalize();

private:
    void logFailure(char const* what, int code) const;

    sqlite3* connection;
    char const* sql;
    sqlite3_stmt* statement = nullptr;
    int prepareCode = 0;
};

// Runs a statement text that needs no parameters; gives the SQLite result, logging a failure.
int executeSql(sqlite3* connection, char const* sql);

}  // namespace zp
