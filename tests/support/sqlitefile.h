// Direct access to a project's SQLite file for tests: build fixtures and read back
// exactly what the store wrote, without going through the store.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zp::test {

// Opens a SQLite database for the lifetime of the object and runs plain SQL on it. exec() is for
// statements without results, rows() collects a query as text, and value() and userVersion() build
// on rows(). The handle has a single owner, so copying is disabled; a second close of the same
// handle would be invalid.
class SqliteFile {
public:
    explicit SqliteFile(std::filesystem::path const& path) {
        // sqlite3_open creates a missing file, so a wrong path usually shows up as an empty
        // database and not as an exception here.
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + path.string());
    }
    ~SqliteFile() { sqlite3_close(db); }
    SqliteFile(SqliteFile const&) = delete;
    SqliteFile& operator=(SqliteFile const&) = delete;

    void exec(std::string const& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // Copied first, because SQLite allocated the message and it has to be released with
            // sqlite3_free before the throw.
            std::string text = message ? message : "?";
            sqlite3_free(message);
            throw std::runtime_error(text + " in " + sql);
        }
    }
    // Every row of a query, each column as text ("NULL" for a null).
    std::vector<std::vector<std::string>> rows(std::string const& sql, std::vector<std::string> const& params = {}) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        for (std::size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(statement, int(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::vector<std::string>> result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                auto text = sqlite3_column_text(statement, c);
                // A null column comes back as a null pointer, which std::string can't be built
                // from. A stored text "NULL" looks the same in the result.
                row.push_back(text ? reinterpret_cast<char const*>(text) : "NULL");
            }
            result.push_back(std::move(row));
        }
        sqlite3_finalize(statement);
        return result;
    }
    std::string value(std::string const& sql, std::vector<std::string> const& params = {}) {
        auto all = rows(sql, params);
        return all.empty() || all[0].empty() ? std::string("<none>") : all[0][0];
    }
    int userVersion() { return std::stoi(value("PRAGMA user_version;")); }
    void insert(std::string const& id, std::string const& data) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO geometry (id, data) VALUES (?, ?);", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, data.c_str(), -1, SQLITE_TRANSIENT);
        // An INSERT yields no rows, so SQLITE_DONE is its success code. The statement is finalized
        // before the check, so the throw doesn't leak it.
        int code = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) throw std::runtime_error("insert failed");
    }

    sqlite3* db = nullptr;
};

}  // namespace zp::test
