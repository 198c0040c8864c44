#include "storage/SqliteDatabase.h"

#include <sqlite3.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace amorelle::gameserver {
namespace {

class SqliteSession final : public SqlSession {
public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession() override {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

    std::vector<SqlRow> query(std::string_view sql, std::initializer_list<SqlValue> params) override {
        sqlite3_stmt* statement = prepare(sql, params);
        std::vector<SqlRow> rows;
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            int columns = sqlite3_column_count(statement);
            std::vector<SqlValue> values;
            values.reserve(columns);
            for (int i = 0; i < columns; ++i) {
                switch (sqlite3_column_type(statement, i)) {
                case SQLITE_NULL:
                    values.emplace_back(nullptr);
                    break;
                case SQLITE_INTEGER:
                    values.emplace_back(int64_t{sqlite3_column_int64(statement, i)});
                    break;
                default: {
                    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
                    values.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(statement, i)));
                }
                }
            }
            rows.emplace_back(std::move(values));
        }
        finish(statement, code);
        return rows;
    }

    int64_t execute(std::string_view sql, std::initializer_list<SqlValue> params) override {
        sqlite3_stmt* statement = prepare(sql, params);
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        }
        finish(statement, code);
        return sqlite3_changes(db_);
    }

    void script(std::string_view sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            std::string text = message ? message : "unknown error";
            sqlite3_free(message);
            throw SqlError(text);
        }
    }

private:
    sqlite3_stmt* prepare(std::string_view sql, std::initializer_list<SqlValue> params) {
        std::string key(sql);
        sqlite3_stmt* statement;
        auto it = statements_.find(key);
        if (it != statements_.end()) {
            statement = it->second;
        } else {
            if (sqlite3_prepare_v2(db_, key.c_str(), static_cast<int>(key.size()), &statement, nullptr) !=
                SQLITE_OK)
                throw SqlError(sqlite3_errmsg(db_));
            statements_.emplace(std::move(key), statement);
        }
        int index = 1;
        for (const SqlValue& value : params) {
            int code = SQLITE_OK;
            if (auto* number = std::get_if<int64_t>(&value))
                code = sqlite3_bind_int64(statement, index, *number);
            else if (auto* text = std::get_if<std::string>(&value))
                code = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                         SQLITE_TRANSIENT);
            else
                code = sqlite3_bind_null(statement, index);
            if (code != SQLITE_OK) {
                sqlite3_reset(statement);
                throw SqlError(sqlite3_errmsg(db_));
            }
            ++index;
        }
        return statement;
    }

    void finish(sqlite3_stmt* statement, int code) {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (code != SQLITE_DONE) throw SqlError(sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqliteDatabase final : public Database {
public:
    explicit SqliteDatabase(sqlite3* db) : db_(db), session_(std::make_unique<SqliteSession>(db)) {}
    ~SqliteDatabase() override {
        session_.reset(); // its statements must go before the connection closes
        sqlite3_close(db_);
    }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

    Result<void> transact(const std::function<Commit(SqlSession&)>& body) override {
        std::lock_guard lock(mutex_);
        try {
            session_->script("BEGIN IMMEDIATE");
        } catch (const SqlError& error) {
            return Error{std::string("cannot begin a transaction: ") + error.what()};
        }
        try {
            Commit commit = body(*session_);
            session_->script(commit == Commit::Yes ? "COMMIT" : "ROLLBACK");
            return {};
        } catch (const SqlError& error) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return Error{error.what()};
        }
    }

private:
    std::mutex mutex_;
    sqlite3* db_;
    std::unique_ptr<SqliteSession> session_;
};

} // namespace

Result<std::unique_ptr<Database>> openSqliteDatabase(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Error{"cannot open " + file.string() + ": " + message};
    }
    // WAL with synchronous NORMAL survives a killed process (the log is in the OS page cache at
    // commit); only a power cut can lose the last transactions.
    const char* setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";
    sqlite3_busy_timeout(db, 5000); // the admin command may write beside a running server
    char* message = nullptr;
    if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "unknown error";
        sqlite3_free(message);
        sqlite3_close(db);
        return Error{"cannot set up " + file.string() + ": " + text};
    }
    std::unique_ptr<Database> database = std::make_unique<SqliteDatabase>(db);
    if (auto migrated = migrate(*database); !migrated) return Error{migrated.error()};
    return database;
}

} // namespace amorelle::gameserver
