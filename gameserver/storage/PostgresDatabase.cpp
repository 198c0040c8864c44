#include "storage/PostgresDatabase.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace amorelle::gameserver {
namespace {

// Our statements are written with "?" placeholders; PostgreSQL numbers them.
std::string numberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    bool quoted = false;
    for (char c : sql) {
        if (c == '\'') quoted = !quoted;
        if (c == '?' && !quoted) {
            out += '$';
            out += std::to_string(next++);
        } else {
            out += c;
        }
    }
    return out;
}

class PostgresError : public SqlError {
public:
    PostgresError(const std::string& message, std::string state)
        : SqlError(message), state(std::move(state)) {}
    std::string state;
};

class PostgresSession final : public SqlSession {
public:
    explicit PostgresSession(PGconn* connection) : connection_(connection) {}
    ~PostgresSession() override { PQfinish(connection_); }

    SqlDialect dialect() const override { return SqlDialect::Postgres; }

    std::vector<SqlRow> query(std::string_view sql, std::initializer_list<SqlValue> params) override {
        PGresult* result = run(sql, params);
        std::vector<SqlRow> rows;
        int count = PQntuples(result), columns = PQnfields(result);
        rows.reserve(count);
        for (int row = 0; row < count; ++row) {
            std::vector<SqlValue> values;
            values.reserve(columns);
            for (int column = 0; column < columns; ++column) {
                if (PQgetisnull(result, row, column))
                    values.emplace_back(nullptr);
                else
                    values.emplace_back(
                        std::string(PQgetvalue(result, row, column), PQgetlength(result, row, column)));
            }
            rows.emplace_back(std::move(values));
        }
        PQclear(result);
        return rows;
    }

    int64_t execute(std::string_view sql, std::initializer_list<SqlValue> params) override {
        PGresult* result = run(sql, params);
        const char* changed = PQcmdTuples(result);
        int64_t count = changed && *changed ? std::stoll(changed) : 0;
        PQclear(result);
        return count;
    }

    void script(std::string_view sql) override {
        PGresult* result = PQexec(connection_, std::string(sql).c_str());
        check(result);
        PQclear(result);
    }

    bool healthy() const { return PQstatus(connection_) == CONNECTION_OK; }
    void reconnect() {
        PQreset(connection_);
        statements_.clear(); // a new backend knows none of the prepared statements
        beginPending_ = false;
    }

    // Starts a transaction. Its BEGIN goes out with its first statement, in one round trip: on
    // loopback a round trip costs the server more than the statement does.
    void begin() { beginPending_ = true; }
    // Ends the transaction begun; one that ran no statement was never sent.
    void end(Commit commit) {
        if (std::exchange(beginPending_, false)) return;
        script(commit == Commit::Yes ? "COMMIT" : "ROLLBACK");
    }

private:
    PGresult* run(std::string_view sql, std::initializer_list<SqlValue> params) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            std::string name("s");
            name += std::to_string(statements_.size());
            PGresult* prepared =
                PQprepare(connection_, name.c_str(), numberPlaceholders(sql).c_str(), 0, nullptr);
            check(prepared);
            PQclear(prepared);
            it = statements_.emplace(std::string(sql), std::move(name)).first;
        }
        std::vector<std::string> texts;
        std::vector<const char*> values;
        texts.reserve(params.size());
        for (const SqlValue& value : params) {
            if (auto* number = std::get_if<int64_t>(&value))
                texts.push_back(std::to_string(*number));
            else if (auto* text = std::get_if<std::string>(&value))
                texts.push_back(*text);
            else
                texts.emplace_back();
        }
        size_t index = 0;
        for (const SqlValue& value : params) {
            values.push_back(std::holds_alternative<std::nullptr_t>(value) ? nullptr : texts[index].c_str());
            ++index;
        }
        if (std::exchange(beginPending_, false))
            return beginAndExecute(it->second.c_str(), static_cast<int>(values.size()), values.data());
        PGresult* result = PQexecPrepared(connection_, it->second.c_str(), static_cast<int>(values.size()),
                                          values.data(), nullptr, nullptr, 0);
        check(result);
        return result;
    }

    // BEGIN and the transaction's first statement in one pipeline: sent together, answered together.
    PGresult* beginAndExecute(const char* name, int count, const char* const* values) {
        if (PQenterPipelineMode(connection_) != 1) throw PostgresError(PQerrorMessage(connection_), "");
        bool sent = PQsendQueryParams(connection_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0) == 1 &&
                    PQsendQueryPrepared(connection_, name, count, values, nullptr, nullptr, 0) == 1 &&
                    PQpipelineSync(connection_) == 1;
        PGresult* begun = sent ? nextResult() : nullptr;
        PGresult* result = begun ? nextResult() : nullptr;
        PGresult* sync = result ? PQgetResult(connection_) : nullptr;
        bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (PQexitPipelineMode(connection_) != 1 || !synced) {
            // The connection broke on the way, or answered out of turn: it starts afresh.
            std::string message = PQerrorMessage(connection_);
            PQclear(begun);
            PQclear(result);
            reconnect();
            throw PostgresError(message.empty() ? "the connection broke" : message, "");
        }
        if (PQresultStatus(begun) != PGRES_COMMAND_OK) {
            PQclear(result); // aborted with the pipeline
            check(begun);
        }
        PQclear(begun);
        check(result);
        return result;
    }

    // A pipelined query's result, and the end of its results read.
    PGresult* nextResult() {
        PGresult* result = PQgetResult(connection_);
        if (result) PQclear(PQgetResult(connection_)); // nothing: the query's results are done
        return result;
    }

    void check(PGresult* result) {
        ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
        std::string message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection_);
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        std::string code = state ? state : "";
        PQclear(result);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        throw PostgresError(message, code);
    }

    // Found by the statement's text without copying it.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    PGconn* connection_;
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> statements_;
    bool beginPending_ = false;
};

class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(std::vector<std::unique_ptr<PostgresSession>> sessions)
        : sessions_(std::move(sessions)) {
        for (auto& session : sessions_) idle_.push_back(session.get());
    }

    SqlDialect dialect() const override { return SqlDialect::Postgres; }

    Result<void> transact(const std::function<Commit(SqlSession&)>& body) override {
        PostgresSession* session = borrow();
        Result<void> outcome = runWithRetries(*session, body);
        giveBack(session);
        return outcome;
    }

    // A read runs its statements without BEGIN and COMMIT, which saves two round trips; each
    // statement sees a consistent snapshot of its own, which is all our reads need.
    Result<void> read(const std::function<void(SqlSession&)>& body) override {
        PostgresSession* session = borrow();
        Result<void> outcome;
        try {
            if (!session->healthy()) session->reconnect();
            body(*session);
        } catch (const std::exception& error) {
            outcome = Error{error.what()};
        }
        giveBack(session);
        return outcome;
    }

    // Without BEGIN and COMMIT: PostgreSQL runs a lone statement as its own transaction, in one
    // round trip.
    Result<int64_t> executeAlone(std::string_view sql, std::initializer_list<SqlValue> params) override {
        PostgresSession* session = borrow();
        Result<int64_t> outcome = int64_t{0};
        try {
            if (!session->healthy()) session->reconnect();
            outcome = session->execute(sql, params);
        } catch (const std::exception& error) {
            outcome = Error{error.what()};
        }
        giveBack(session);
        return outcome;
    }

private:
    Result<void> runWithRetries(PostgresSession& session, const std::function<Commit(SqlSession&)>& body) {
        // Two requests touching the same two accounts in opposite order can deadlock; the loser
        // is told so by the server and runs again.
        constexpr int attempts = 4;
        std::string lastError;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (!session.healthy()) session.reconnect();
            try {
                session.begin();
                session.end(body(session));
                return {};
            } catch (const PostgresError& error) {
                rollback(session);
                lastError = error.what();
                if (error.state != "40001" && error.state != "40P01") break;
            } catch (const std::exception& error) {
                rollback(session);
                lastError = error.what();
                break;
            }
        }
        return Error{lastError};
    }

    static void rollback(PostgresSession& session) {
        try {
            session.end(Commit::No);
        } catch (const SqlError&) {
            // A broken connection has no transaction left to roll back; the next use reconnects.
        }
    }

    // Requests wait for a connection in the order they came: a condition variable alone lets a
    // late one overtake, and under load some would wait for seconds.
    struct Waiter {
        std::condition_variable wake;
        PostgresSession* session = nullptr;
    };

    PostgresSession* borrow() {
        std::unique_lock lock(mutex_);
        if (!idle_.empty()) {
            PostgresSession* session = idle_.back();
            idle_.pop_back();
            return session;
        }
        Waiter waiter;
        waiters_.push_back(&waiter);
        waiter.wake.wait(lock, [&] { return waiter.session != nullptr; });
        return waiter.session;
    }

    void giveBack(PostgresSession* session) {
        std::lock_guard lock(mutex_);
        if (waiters_.empty()) {
            idle_.push_back(session);
            return;
        }
        Waiter* next = waiters_.front();
        waiters_.pop_front();
        next->session = session;
        next->wake.notify_one();
    }

    std::vector<std::unique_ptr<PostgresSession>> sessions_;
    std::vector<PostgresSession*> idle_;
    std::deque<Waiter*> waiters_;
    std::mutex mutex_;
};

} // namespace

Result<std::unique_ptr<Database>> openPostgresDatabase(const std::string& connectionString, int connections) {
    std::vector<std::unique_ptr<PostgresSession>> sessions;
    for (int i = 0; i < std::max(1, connections); ++i) {
        PGconn* connection = PQconnectdb(connectionString.c_str());
        if (PQstatus(connection) != CONNECTION_OK) {
            // libpq's message names host and user but never the password.
            std::string message = PQerrorMessage(connection);
            PQfinish(connection);
            while (!message.empty() && message.back() == '\n') message.pop_back();
            return Error{"cannot connect to PostgreSQL: " + message};
        }
        auto session = std::make_unique<PostgresSession>(connection);
        try {
            session->script("SET client_min_messages TO WARNING");
        } catch (const SqlError& error) {
            return Error{std::string("cannot set up the PostgreSQL connection: ") + error.what()};
        }
        sessions.push_back(std::move(session));
    }
    std::unique_ptr<Database> database = std::make_unique<PostgresDatabase>(std::move(sessions));
    if (auto migrated = migrate(*database); !migrated) return Error{migrated.error()};
    return database;
}

} // namespace amorelle::gameserver
