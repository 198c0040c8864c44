#include "storage/SqliteDatabase.h"

#include "Files.h"

#include <semaphore.h>
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>

namespace amorelle::gameserver {
namespace {

constexpr size_t largestGroup = 512;

class SqliteSession final : public SqlSession {
public:
    explicit SqliteSession(sqlite3* db) : db_(db) {}
    ~SqliteSession() override {
        for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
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

    bool inTransaction() const { return !sqlite3_get_autocommit(db_); }

    // Hears after every commit how many frames the log holds; SQLite then no longer copies the
    // log back into the database by itself.
    void watchLog(std::function<void(int frames)> listener) {
        logListener_ = std::move(listener);
        sqlite3_wal_hook(
            db_,
            [](void* self, sqlite3*, const char*, int frames) {
                static_cast<SqliteSession*>(self)->logListener_(frames);
                return SQLITE_OK;
            },
            this);
    }

    // Copies what the log holds back into the database file as far as readers and the writer
    // allow, without waiting for either.
    void checkpoint() {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

    // Ends whatever transaction an error left behind.
    void abandon() {
        if (inTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }

private:
    sqlite3_stmt* prepare(std::string_view sql, std::initializer_list<SqlValue> params) {
        sqlite3_stmt* statement;
        auto it = statements_.find(sql);
        if (it != statements_.end()) {
            statement = it->second;
        } else {
            std::string key(sql);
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
                // Not copied: the parameters outlive the statement's run, and every run ends by
                // clearing its bindings.
                code = sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                         SQLITE_STATIC);
            else
                code = sqlite3_bind_null(statement, index);
            if (code != SQLITE_OK) {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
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

    // Found by the statement's text without copying it, so a prepared statement costs the writer
    // no allocation to find.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements_;
    std::function<void(int)> logListener_;
};

Result<std::unique_ptr<SqliteSession>> connect(const std::filesystem::path& file) {
    // Every player's identifier, their only credential, is in the file: its owner alone reads
    // it. SQLite gives the log and its index the database file's own mode.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::path part = file.string() + suffix;
        std::error_code error;
        if (*suffix && !std::filesystem::exists(part, error)) continue;
        if (auto made = makePrivateFile(part); !made) return Error{made.error()};
    }
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return Error{"cannot open " + file.string() + ": " + message};
    }
    auto session = std::make_unique<SqliteSession>(db);
    sqlite3_busy_timeout(db, 5000); // the admin command may write beside a running server
    try {
        // WAL with synchronous NORMAL survives a killed process (the log is in the OS page cache
        // at commit); only a power cut can lose the last transactions.
        session->script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    } catch (const SqlError& error) {
        return Error{"cannot set up " + file.string() + ": " + error.what()};
    }
    return session;
}

// A caller's wait for its group's outcome. A POSIX semaphore puts the caller to sleep at once;
// the standard library's atomic wait first spins and yields the processor a few times, which
// with hundreds of callers waiting costs more than it saves (and on a bool it parks waiters in a
// shared table where every wake-up stirs the neighbours).
class Wakeup {
public:
    Wakeup() { sem_init(&semaphore_, 0, 0); }
    ~Wakeup() { sem_destroy(&semaphore_); }
    Wakeup(const Wakeup&) = delete;
    Wakeup& operator=(const Wakeup&) = delete;
    void wait() {
        while (sem_wait(&semaphore_) != 0) {
        } // interrupted by a signal: wait on
    }
    void post() { sem_post(&semaphore_); }

private:
    sem_t semaphore_;
};

// Copies the log back into the database file on a connection and thread of its own once the log
// has grown past SQLite's usual mark. SQLite would do it inside the commit that crosses the mark,
// and every request of that group, and of the groups queued behind it, would wait for the copy.
// The log starts over only once it has been copied to its end while no transaction is open, which
// a writer that never pauses does not give this thread; so at a higher mark the writer copies the
// rest itself, little by then. SQLite lets one copy run at a time and refuses a second at once: the
// writer's waits for the copy under way here (slow when the disc is busy), or the log would grow on.
class Checkpointer {
public:
    static constexpr int framesBeforeCheckpoint = 1000; // SQLite's own default
    static constexpr int framesBeforeWriterCopies = 4 * framesBeforeCheckpoint;

    explicit Checkpointer(std::unique_ptr<SqliteSession> connection) : connection_(std::move(connection)) {
        thread_ = std::thread([this] { loop(); });
    }

    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wanted_.notify_one();
        thread_.join();
    }

    // From the writer's thread at the higher mark: its own copy, after the one this thread may be making.
    void copyOn(SqliteSession& writer) {
        std::lock_guard copying(copying_);
        writer.checkpoint();
    }

    // From the writer's thread after each commit.
    void logHolds(int frames) {
        if (frames < framesBeforeCheckpoint) return;
        {
            std::lock_guard lock(mutex_);
            due_ = true;
        }
        wanted_.notify_one();
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wanted_.wait(lock, [&] { return stopping_ || due_; });
            if (stopping_) return;
            due_ = false;
            lock.unlock();
            {
                std::lock_guard copying(copying_);
                connection_->checkpoint();
            }
            lock.lock();
        }
    }

    std::unique_ptr<SqliteSession> connection_;
    std::mutex mutex_;
    // Held by whichever connection is copying the log back.
    std::mutex copying_;
    std::condition_variable wanted_;
    bool due_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(std::unique_ptr<SqliteSession> writer, std::unique_ptr<SqliteSession> checkpointer)
        : writer_(std::move(writer)), checkpointer_(std::move(checkpointer)) {
        writer_->watchLog([this](int frames) {
            if (frames >= Checkpointer::framesBeforeWriterCopies)
                checkpointer_.copyOn(*writer_); // as SQLite's own hook does, inside the commit
            else
                checkpointer_.logHolds(frames);
        });
        thread_ = std::thread([this] { writeLoop(); });
    }

    ~SqliteDatabase() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        thread_.join();
    }

    SqlDialect dialect() const override { return SqlDialect::Sqlite; }

    Result<void> transact(const std::function<Commit(SqlSession&)>& body) override {
        if (writingGroup == this) return inGroup(&body, nullptr);
        Job job;
        job.body = &body;
        return run(job);
    }

    // Reads join the writer's groups too. A pool of reader connections was tried and lost: with
    // a group committed every few milliseconds, readers keep finding the log's read marks taken,
    // retry and sleep, and the slowest of them waited a hundred milliseconds and more.
    Result<void> read(const std::function<void(SqlSession&)>& body) override {
        if (writingGroup == this) return inGroup(nullptr, &body);
        Job job;
        job.readBody = &body;
        return run(job);
    }

    // Inside a group the statement needs no savepoint: one that fails changes nothing, unless it
    // took the group's transaction with it.
    Result<int64_t> executeAlone(std::string_view sql, std::initializer_list<SqlValue> params) override {
        if (writingGroup != this) return Database::executeAlone(sql, params);
        if (groupLost_) return Error{"the transaction was rolled back"};
        try {
            return writer_->execute(sql, params);
        } catch (const std::exception& error) {
            if (!writer_->inTransaction()) {
                writer_->abandon();
                groupLost_ = true;
            }
            return Error{error.what()};
        }
    }

    // The work runs in its turn inside the writer's group, so a request costs no thread that
    // waits for its group, and no wake-up of one.
    bool runOnWriter(std::function<void()> work, std::function<void(bool committed)> done,
                     GroupListener* listener, std::string_view /*affinity: one writer*/) override {
        auto job = std::make_unique<Job>();
        job->work = std::move(work);
        job->done = std::move(done);
        job->listener = listener;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(job.release()); // the writer deletes it once done has been called
        }
        queued_.notify_one();
        return true;
    }

private:
    // A caller's transaction or read, which waits for its outcome, or a work run on the writer.
    struct Job {
        const std::function<Commit(SqlSession&)>* body = nullptr;
        const std::function<void(SqlSession&)>* readBody = nullptr;
        std::function<void()> work;
        std::function<void(bool committed)> done;
        GroupListener* listener = nullptr;
        std::optional<Result<void>> outcome;
        Job* wakes[2] = {nullptr, nullptr};
        Wakeup ready{};
    };

    // The database whose group the current thread is writing, while it runs a work of the group.
    static thread_local SqliteDatabase* writingGroup;

    Result<void> run(Job& job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(&job);
        }
        queued_.notify_one();
        job.ready.wait();
        // Waking hundreds of callers one by one would keep the writer from its next group, so
        // the writer wakes one and every woken caller wakes two more.
        for (Job* next : job.wakes) {
            if (!next) continue;
            next->ready.post();
        }
        return std::move(*job.outcome);
    }

    // Hands every job of the group its outcome (none before the group's commit has ended): a
    // work hears whether its group is on disk, then its listener that the group is answered; a
    // waiting caller wakes.
    static void answer(const std::vector<Job*>& group, const std::function<Result<void>(size_t)>& outcomeOf) {
        std::vector<Job*> waiting;
        GroupListeners listeners;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->work) {
                listeners.add(group[i]->listener);
                group[i]->done(bool(outcomeOf(i)));
                delete group[i];
            } else {
                group[i]->outcome = outcomeOf(i);
                waiting.push_back(group[i]);
            }
        }
        for (size_t i = 0; i < waiting.size(); ++i) {
            for (size_t child = 0; child < 2; ++child) {
                size_t index = 2 * i + 1 + child;
                waiting[i]->wakes[child] = index < waiting.size() ? waiting[index] : nullptr;
            }
        }
        if (!waiting.empty()) waiting.front()->ready.post();
        listeners.tellAll();
    }

    // One transaction or read inside the open group: a failure is its own, unless it took the
    // group's transaction with it (groupLost_).
    std::optional<std::string> runInGroup(const std::function<Commit(SqlSession&)>* body,
                                          const std::function<void(SqlSession&)>* readBody) {
        try {
            if (readBody) {
                (*readBody)(*writer_);
                return std::nullopt;
            }
            writer_->execute("SAVEPOINT request", {});
            Commit commit = (*body)(*writer_);
            if (commit == Commit::No) writer_->execute("ROLLBACK TO request", {});
            writer_->execute("RELEASE request", {});
            return std::nullopt;
        } catch (const std::exception& error) {
            // Whatever a body throws fails its own request, never the writer.
            bool intact = writer_->inTransaction();
            if (intact && !readBody) {
                try {
                    writer_->execute("ROLLBACK TO request", {});
                    writer_->execute("RELEASE request", {});
                } catch (const SqlError&) {
                    intact = false;
                }
            }
            if (!intact) {
                // A severe error took the whole transaction with it: the group is lost.
                writer_->abandon();
                groupLost_ = true;
            }
            return error.what();
        }
    }

    // A work's own transaction or read, in the group it runs in.
    Result<void> inGroup(const std::function<Commit(SqlSession&)>* body,
                         const std::function<void(SqlSession&)>* readBody) {
        if (groupLost_) return Error{"the transaction was rolled back"};
        if (auto failure = runInGroup(body, readBody)) return Error{*failure};
        return {};
    }

    void writeLoop() {
        std::vector<Job*> group;
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                size_t count = std::min(jobs_.size(), largestGroup);
                group.assign(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(count));
                jobs_.erase(jobs_.begin(), jobs_.begin() + static_cast<std::ptrdiff_t>(count));
            }
            runGroup(group);
        }
    }

    void runGroup(const std::vector<Job*>& group) {
        std::vector<std::optional<std::string>> failures(group.size());
        try {
            writer_->execute("BEGIN IMMEDIATE", {});
        } catch (const SqlError& error) {
            std::string message = std::string("cannot begin: ") + error.what();
            answer(group, [&](size_t) { return Result<void>{Error{message}}; });
            return;
        }
        groupLost_ = false;
        for (size_t i = 0; i < group.size(); ++i) {
            if (group[i]->work) {
                writingGroup = this;
                group[i]->work(); // catches what its request throws, as its own answer
                writingGroup = nullptr;
            } else {
                failures[i] = runInGroup(group[i]->body, group[i]->readBody);
            }
            if (groupLost_) {
                for (size_t j = 0; j < group.size(); ++j)
                    if (!failures[j]) failures[j] = j <= i ? "the transaction was rolled back" : "not run";
                break;
            }
        }
        std::optional<std::string> commitFailure;
        if (writer_->inTransaction()) {
            try {
                writer_->execute("COMMIT", {});
            } catch (const SqlError& error) {
                commitFailure = error.what();
                writer_->abandon();
            }
        }
        // Only now, with the group on disk, does any caller hear back.
        answer(group, [&](size_t i) -> Result<void> {
            if (failures[i]) return Error{*failures[i]};
            if (commitFailure) return Error{"commit failed: " + *commitFailure};
            return {};
        });
    }

    std::unique_ptr<SqliteSession> writer_;
    Checkpointer checkpointer_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job*> jobs_;
    bool stopping_ = false;
    bool groupLost_ = false; // the writer's alone
    std::thread thread_;
};

thread_local SqliteDatabase* SqliteDatabase::writingGroup = nullptr;

} // namespace

Result<std::unique_ptr<Database>> openSqliteDatabase(const std::filesystem::path& file) {
    auto writer = connect(file);
    if (!writer) return Error{writer.error()};
    auto checkpointer = connect(file);
    if (!checkpointer) return Error{checkpointer.error()};
    std::unique_ptr<Database> database =
        std::make_unique<SqliteDatabase>(std::move(writer.value()), std::move(checkpointer.value()));
    if (auto migrated = migrate(*database); !migrated) return Error{migrated.error()};
    return database;
}

} // namespace amorelle::gameserver
