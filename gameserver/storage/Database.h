#pragma once

#include "server/wire/Result.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace amorelle::gameserver {

// A parameter or a column value. Every statement binds its values as parameters; no outside text
// is ever pasted into SQL.
using SqlValue = std::variant<std::nullptr_t, int64_t, std::string>;

class SqlRow {
public:
    explicit SqlRow(std::vector<SqlValue> values) : values_(std::move(values)) {}
    bool isNull(size_t column) const;
    int64_t integer(size_t column) const;
    std::string text(size_t column) const;
    size_t size() const { return values_.size(); }

private:
    std::vector<SqlValue> values_;
};

// A statement failed; the transaction it ran in is rolled back.
class SqlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class SqlDialect { Sqlite, Postgres };

// One connection inside one transaction. Statements use "?" for their parameters on both engines.
class SqlSession {
public:
    virtual ~SqlSession() = default;
    virtual SqlDialect dialect() const = 0;
    virtual std::vector<SqlRow> query(std::string_view sql, std::initializer_list<SqlValue> params = {}) = 0;
    // Runs a statement and answers how many rows it changed.
    virtual int64_t execute(std::string_view sql, std::initializer_list<SqlValue> params = {}) = 0;
    // Runs several statements without parameters (schema changes).
    virtual void script(std::string_view sql) = 0;
};

// What a transaction's body decides: keep its changes or drop them.
enum class Commit { Yes, No };

// The storage: SQLite in one file or a PostgreSQL server. Every call of transact is one
// transaction; a body that throws SqlError, or answers Commit::No, leaves nothing behind.
class Database {
public:
    virtual ~Database() = default;
    virtual SqlDialect dialect() const = 0;
    virtual Result<void> transact(const std::function<Commit(SqlSession&)>& body) = 0;
    // A transaction whose body only reads; engines may run many of these beside the writes.
    virtual Result<void> read(const std::function<void(SqlSession&)>& body) {
        return transact([&](SqlSession& sql) {
            body(sql);
            return Commit::No;
        });
    }
    // One statement as a transaction of its own, answering how many rows it changed. A statement
    // stands or falls whole by itself, so engines run it without the round trips or the
    // savepoint a transaction's body needs.
    virtual Result<int64_t> executeAlone(std::string_view sql, std::initializer_list<SqlValue> params) {
        int64_t changed = 0;
        auto outcome = transact([&](SqlSession& session) {
            changed = session.execute(sql, params);
            return Commit::Yes;
        });
        if (!outcome) return Error{outcome.error()};
        return changed;
    }
    // An engine that writes groups of transactions, each group one transaction on a writer
    // thread of its own, may run a request's whole work there: its transactions join the group
    // being written, so no thread waits for them, and done hears, on that thread, whether the
    // group is on disk (true) or was lost (false). The done calls of a group come one after
    // another, and then each listener its works named hears once that the group is answered, so
    // that what the done calls gathered goes on together. Works of the same affinity (an
    // account's identifier) run on the same writer, one after another, so that writers never
    // wait for each other's locks on one account; a listener may hear from several writers at
    // once, each on its own thread. The work must wait on nothing but this
    // storage, and take no lock that a caller holds while it waits for a transaction. False,
    // with nothing run: the engine does not, and the caller runs the work on a thread of its own.
    class GroupListener {
    public:
        virtual void groupAnswered() = 0;

    protected:
        ~GroupListener() = default;
    };
    virtual bool runOnWriter(std::function<void()> /*work*/, std::function<void(bool committed)> /*done*/,
                             GroupListener* /*listener*/ = nullptr, std::string_view /*affinity*/ = {}) {
        return false;
    }
};

// The listeners a group's works named, each told once after the group's last done call.
class GroupListeners {
public:
    void add(Database::GroupListener* listener);
    void tellAll();

private:
    std::vector<Database::GroupListener*> listeners_;
};

// "sqlite:FILE" or a "postgresql://" / "postgres://" connection string. Migrates the schema to
// the newest version before it answers. PostgreSQL keeps that many connections open.
Result<std::unique_ptr<Database>> openDatabase(const std::string& location, int connections = 16);

// Brings the schema to the newest version; safe to run by several servers at once.
Result<void> migrate(Database& database);
int newestSchemaVersion();

} // namespace amorelle::gameserver
