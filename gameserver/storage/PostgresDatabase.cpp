#include "storage/PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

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
        if (!deferred_.empty()) PQclear(pipeline(nullptr, nullptr, 0, nullptr));
        PGresult* result = PQexec(connection_, std::string(sql).c_str());
        check(result);
        PQclear(result);
    }

    bool healthy() const { return PQstatus(connection_) == CONNECTION_OK; }
    void reconnect() {
        PQreset(connection_);
        statements_.clear(); // a new backend knows none of the prepared statements
        deferred_.clear();
    }

    // Starts a transaction. Its BEGIN goes out with its first statement, in one round trip: on
    // loopback a round trip costs the server more than the statement does.
    void begin() { deferred_.push_back(beginCommand); }
    // Ends the transaction begun; one that ran no statement was never sent. A commit that
    // PostgreSQL turned into a rollback (the transaction had failed) throws.
    void end(Commit commit) {
        if (deferred_.size() == 1 && deferred_.front() == beginCommand) {
            deferred_.clear();
            return;
        }
        PGresult* result = pipeline(nullptr, commit == Commit::Yes ? "COMMIT" : "ROLLBACK", 0, nullptr);
        bool rolledBack = commit == Commit::Yes && std::string_view(PQcmdStatus(result)) != "COMMIT";
        PQclear(result);
        if (rolledBack) throw PostgresError("the transaction was rolled back", "");
    }

    // A request's own part of a group's transaction. Its commands go out with the next
    // statement, like BEGIN; a part that ran no statement sends none of them.
    void savepoint() { deferred_.push_back(savepointCommand); }
    void releaseSavepoint() {
        if (!dropDeferredSavepoint()) deferred_.emplace_back("RELEASE request");
    }
    void rollbackToSavepoint() {
        if (dropDeferredSavepoint()) return;
        deferred_.emplace_back("ROLLBACK TO request");
        deferred_.emplace_back("RELEASE request");
    }
    // True once the transaction begun has ended under its owner (a body ran ROLLBACK itself).
    bool transactionEnded() const {
        return std::find(deferred_.begin(), deferred_.end(), beginCommand) == deferred_.end() &&
               PQtransactionStatus(connection_) == PQTRANS_IDLE;
    }

private:
    static constexpr std::string_view beginCommand = "BEGIN";
    static constexpr std::string_view savepointCommand = "SAVEPOINT request";

    bool dropDeferredSavepoint() {
        if (deferred_.empty() || deferred_.back() != savepointCommand) return false;
        deferred_.pop_back();
        return true;
    }

    PGresult* run(std::string_view sql, std::initializer_list<SqlValue> params) {
        auto it = statements_.find(sql);
        if (it == statements_.end()) {
            // A failed part's rollback may be among the deferred commands: they go first, or the
            // statement would be prepared in a transaction that refuses everything.
            if (!deferred_.empty()) PQclear(pipeline(nullptr, nullptr, 0, nullptr));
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
        return pipeline(it->second.c_str(), nullptr, static_cast<int>(values.size()), values.data());
    }

    // The deferred commands and then one statement (prepared, by name, or a command without
    // parameters; neither: the last deferred command) in one pipeline: sent together, answered
    // together. Answers the statement's result; the first command or statement that failed throws.
    PGresult* pipeline(const char* prepared, const char* command, int count, const char* const* values) {
        if (!prepared && !command) {
            command = deferred_.back().data(); // every deferred command is a whole literal
            deferred_.pop_back();
        }
        if (deferred_.empty()) {
            PGresult* result = prepared
                                   ? PQexecPrepared(connection_, prepared, count, values, nullptr, nullptr, 0)
                                   : PQexec(connection_, command);
            check(result);
            return result;
        }
        std::vector<std::string_view> commands = std::exchange(deferred_, {});
        if (PQenterPipelineMode(connection_) != 1) throw PostgresError(PQerrorMessage(connection_), "");
        bool sent = true;
        for (std::string_view each : commands)
            sent = sent &&
                   PQsendQueryParams(connection_, each.data(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
        sent = sent &&
               (prepared ? PQsendQueryPrepared(connection_, prepared, count, values, nullptr, nullptr, 0)
                         : PQsendQueryParams(connection_, command, 0, nullptr, nullptr, nullptr, nullptr,
                                             0)) == 1 &&
               PQpipelineSync(connection_) == 1;
        std::vector<PGresult*> results;
        while (sent && results.size() <= commands.size()) {
            PGresult* result = nextResult();
            if (!result) break;
            results.push_back(result);
        }
        PGresult* sync = results.size() > commands.size() ? PQgetResult(connection_) : nullptr;
        bool synced = sync && PQresultStatus(sync) == PGRES_PIPELINE_SYNC;
        PQclear(sync);
        if (PQexitPipelineMode(connection_) != 1 || !synced) {
            // The connection broke on the way, or answered out of turn: it starts afresh.
            std::string message = PQerrorMessage(connection_);
            for (PGresult* result : results) PQclear(result);
            reconnect();
            throw PostgresError(message.empty() ? "the connection broke" : message, "");
        }
        // What came after the first failure was skipped with the rest of the pipeline.
        for (size_t i = 0; i + 1 < results.size(); ++i) {
            ExecStatusType status = PQresultStatus(results[i]);
            if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
                for (size_t after = i + 1; after < results.size(); ++after) PQclear(results[after]);
                check(results[i]);
            }
            PQclear(results[i]);
        }
        check(results.back());
        return results.back();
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
    // Commands that wait for the next statement, each a constant text.
    std::vector<std::string_view> deferred_;
};

// Deadlocks and serialization failures: the loser is told so by the server and runs again.
bool isWorthRetrying(const PostgresError& error) {
    return error.state == "40001" || error.state == "40P01";
}
constexpr int attempts = 4;

// A work run on a writer, heard once its group is answered.
struct Work {
    std::function<void()> run;
    std::function<void(bool committed)> done;
    Database::GroupListener* listener = nullptr;
};

// Most requests a group carries. Each request's part is a savepoint, and PostgreSQL keeps the
// first 64 of a transaction's writing savepoints in shared memory; beyond them every other
// connection's snapshot looks further, in a table on disk.
constexpr size_t largestWriterGroup = 64;

class PostgresDatabase;

// One connection and its thread, writing groups of works, each group one transaction: one
// commit, and one wait for the log to reach the disc, for the whole group. Each request's part
// of it is a savepoint, so a failing one leaves the others whole, and the commands that begin
// and end the parts go out together with the statements, in one round trip each.
class GroupWriter {
public:
    GroupWriter(PostgresDatabase& database, std::unique_ptr<PostgresSession> session)
        : database_(database), session_(std::move(session)) {
        thread_ = std::thread([this] { writeLoop(); });
    }

    ~GroupWriter() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_one();
        thread_.join();
    }

    void push(Work work) {
        {
            std::lock_guard lock(mutex_);
            works_.push_back(std::move(work));
        }
        queued_.notify_one();
    }

    // The writer whose group the current thread is writing, while it runs a work of the group.
    static thread_local GroupWriter* writing;

    bool writes(const PostgresDatabase& database) const { return &database_ == &database; }

    // A request's transaction, or its read, or its lone statement, as its own part of the group.
    Result<void> inGroup(const std::function<Commit(SqlSession&)>& body) {
        if (lost_) return Error{"the transaction was rolled back"};
        session_->savepoint();
        try {
            Commit commit = body(*session_);
            if (commit == Commit::Yes)
                session_->releaseSavepoint();
            else
                session_->rollbackToSavepoint();
            return {};
        } catch (const PostgresError& error) {
            // Another connection waits for a lock this group holds, and this part for one of its
            // (a deadlock): run again here, it would wait again. The group is written at once
            // instead, freeing its locks, and the works after this one go into the next group.
            if (partUndone() && isWorthRetrying(error)) endEarly_ = true;
            return Error{error.what()};
        } catch (const std::exception& error) {
            // Whatever a body throws fails its own request, never the writer.
            partUndone();
            return Error{error.what()};
        }
    }

private:
    // Rolls a failed part back, unless it took the group's transaction with it (a broken
    // connection): then the group is lost.
    bool partUndone() {
        if (!session_->healthy() || session_->transactionEnded()) {
            lost_ = true;
            return false;
        }
        session_->rollbackToSavepoint();
        return true;
    }

    void writeLoop() {
        std::vector<Work> group;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [&] { return stopping_ || !works_.empty(); });
                if (works_.empty()) return;
                size_t count = std::min(works_.size(), largestWriterGroup);
                group.assign(std::make_move_iterator(works_.begin()),
                             std::make_move_iterator(works_.begin() + static_cast<std::ptrdiff_t>(count)));
                works_.erase(works_.begin(), works_.begin() + static_cast<std::ptrdiff_t>(count));
            }
            runGroup(group);
            group.clear();
        }
    }

    void runGroup(std::vector<Work>& group) {
        if (!session_->healthy()) session_->reconnect();
        session_->begin();
        lost_ = endEarly_ = false;
        size_t ran = 0;
        while (ran < group.size() && !lost_ && !endEarly_) {
            writing = this;
            group[ran++].run(); // catches what its request throws, as its own answer
            writing = nullptr;
            if (!lost_ && (!session_->healthy() || session_->transactionEnded())) lost_ = true;
        }
        if (!lost_ && ran < group.size()) {
            std::lock_guard lock(mutex_);
            works_.insert(works_.begin(),
                          std::make_move_iterator(group.begin() + static_cast<std::ptrdiff_t>(ran)),
                          std::make_move_iterator(group.end()));
            group.resize(ran);
        }
        bool committed = !lost_;
        try {
            session_->end(committed ? Commit::Yes : Commit::No);
        } catch (const SqlError&) {
            committed = false;
            if (session_->healthy() && !session_->transactionEnded()) {
                try {
                    session_->end(Commit::No);
                } catch (const SqlError&) {
                    // A broken connection has no transaction left; the next group reconnects.
                }
            }
        }
        // Only now, with the group on disk, does any caller hear back.
        GroupListeners listeners;
        for (Work& work : group) {
            listeners.add(work.listener);
            work.done(committed);
        }
        listeners.tellAll();
    }

    PostgresDatabase& database_;
    std::unique_ptr<PostgresSession> session_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Work> works_;
    bool stopping_ = false;
    bool lost_ = false;     // the group's transaction is gone; the writer's alone
    bool endEarly_ = false; // the group is written after the work running now
    std::thread thread_;
};

thread_local GroupWriter* GroupWriter::writing = nullptr;

class PostgresDatabase final : public Database {
public:
    PostgresDatabase(std::vector<std::unique_ptr<PostgresSession>> sessions,
                     std::vector<std::unique_ptr<PostgresSession>> writerSessions)
        : sessions_(std::move(sessions)) {
        for (auto& session : sessions_) idle_.push_back(session.get());
        for (auto& session : writerSessions)
            writers_.push_back(std::make_unique<GroupWriter>(*this, std::move(session)));
    }

    SqlDialect dialect() const override { return SqlDialect::Postgres; }

    Result<void> transact(const std::function<Commit(SqlSession&)>& body) override {
        if (GroupWriter* writer = writerHere()) return writer->inGroup(body);
        PostgresSession* session = borrow();
        Result<void> outcome = runWithRetries(*session, body);
        giveBack(session);
        return outcome;
    }

    // A read runs its statements without BEGIN and COMMIT, which saves two round trips; each
    // statement sees a consistent snapshot of its own, which is all our reads need.
    Result<void> read(const std::function<void(SqlSession&)>& body) override {
        if (GroupWriter* writer = writerHere())
            return writer->inGroup([&](SqlSession& sql) {
                body(sql);
                return Commit::Yes; // nothing to undo, and a release costs less than a rollback
            });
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
        if (GroupWriter* writer = writerHere()) {
            int64_t changed = 0;
            auto outcome = writer->inGroup([&](SqlSession& session) {
                changed = session.execute(sql, params);
                return Commit::Yes;
            });
            if (!outcome) return Error{outcome.error()};
            return changed;
        }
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

    // A request waits on no connection and no thread: its work joins the group its affinity's
    // writer is writing, or the next.
    bool runOnWriter(std::function<void()> work, std::function<void(bool committed)> done,
                     GroupListener* listener, std::string_view affinity) override {
        size_t index = affinity.empty() ? nextWriter_.fetch_add(1, std::memory_order_relaxed)
                                        : std::hash<std::string_view>{}(affinity);
        writers_[index % writers_.size()]->push(Work{std::move(work), std::move(done), listener});
        return true;
    }

private:
    GroupWriter* writerHere() const {
        GroupWriter* writer = GroupWriter::writing;
        return writer && writer->writes(*this) ? writer : nullptr;
    }

    Result<void> runWithRetries(PostgresSession& session, const std::function<Commit(SqlSession&)>& body) {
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
                if (!isWorthRetrying(error)) break;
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
    // Last, so gone first: each writes what is queued on it before it ends.
    std::vector<std::unique_ptr<GroupWriter>> writers_;
    std::atomic<size_t> nextWriter_{0};
};

Result<std::unique_ptr<PostgresSession>> connectSession(const std::string& connectionString) {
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
    return session;
}

// Of the connections, one in four writes groups (at least one, at most sixteen); the rest serve
// the transactions of callers on threads of their own. A writer waits a round trip for each of
// its statements, so several write at once; each has a backend process of its own.
int groupWriterCount(int connections) {
    return std::clamp(connections / 4, 1, 16);
}

} // namespace

Result<std::unique_ptr<Database>> openPostgresDatabase(const std::string& connectionString, int connections) {
    connections = std::max(1, connections);
    int writerCount = groupWriterCount(connections);
    std::vector<std::unique_ptr<PostgresSession>> sessions, writerSessions;
    for (int i = 0; i < std::max(1, connections - writerCount) + writerCount; ++i) {
        auto session = connectSession(connectionString);
        if (!session) return Error{session.error()};
        (i < writerCount ? writerSessions : sessions).push_back(std::move(session.value()));
    }
    std::unique_ptr<Database> database =
        std::make_unique<PostgresDatabase>(std::move(sessions), std::move(writerSessions));
    if (auto migrated = migrate(*database); !migrated) return Error{migrated.error()};
    return database;
}

} // namespace amorelle::gameserver
