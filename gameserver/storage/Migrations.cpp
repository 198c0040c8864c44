/*
 * Opens the storage a location names and brings its schema up to date. The schema is a list of SQL
 * steps, and migrate walks it from the first, giving each step a transaction that checks the
 * recorded version, runs the SQL and records the new version. Both engines share the same steps;
 * only the spelling of row numbers is filled in per dialect. A step's place in the list is its
 * version number, so new steps belong at the end.
 */
#include "storage/Database.h"
#include "storage/PostgresDatabase.h"
#include "storage/SqliteDatabase.h"

#include <string>

namespace amorelle::gameserver {
namespace {

// Each step is applied once, in order, and recorded in schema_version. "{id}" becomes the
// engine's own spelling of an automatic row number. Steps are never edited once shipped: a
// change of the schema is a new step.
constexpr const char* migrations[] = {
    // 1: accounts, the ledger and everything that belongs to an account.
    R"(
CREATE TABLE accounts (
    id {id},
    uid TEXT NOT NULL UNIQUE,
    referral_code TEXT NOT NULL UNIQUE,
    crystals BIGINT NOT NULL DEFAULT 0,
    keys BIGINT NOT NULL DEFAULT 0,
    last_key_at BIGINT NOT NULL DEFAULT 0,
    last_ad_at BIGINT NOT NULL DEFAULT 0,
    last_key_ad_at BIGINT NOT NULL DEFAULT 0,
    ad_day_at BIGINT NOT NULL DEFAULT 0,
    key_ad_day_at BIGINT NOT NULL DEFAULT 0,
    ad_count BIGINT NOT NULL DEFAULT 0,
    key_ad_count BIGINT NOT NULL DEFAULT 0,
    daily_count BIGINT NOT NULL DEFAULT 0,
    last_daily_at BIGINT NOT NULL DEFAULT 0,
    referred INTEGER NOT NULL DEFAULT 0,
    vk_id TEXT UNIQUE,
    fb_id TEXT UNIQUE,
    created_at BIGINT NOT NULL
);
CREATE TABLE ledger (
    id {id},
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    crystals BIGINT NOT NULL,
    keys BIGINT NOT NULL,
    reason TEXT NOT NULL,
    at BIGINT NOT NULL
);
CREATE INDEX ledger_by_account ON ledger(account_id);
CREATE TABLE episodes (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    novel BIGINT NOT NULL,
    episode BIGINT NOT NULL,
    PRIMARY KEY (account_id, novel)
);
CREATE TABLE completions (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    novel BIGINT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (account_id, novel)
);
CREATE TABLE unlocks (
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    novel BIGINT NOT NULL,
    kind TEXT NOT NULL,
    item TEXT NOT NULL,
    price BIGINT NOT NULL,
    at BIGINT NOT NULL,
    PRIMARY KEY (account_id, novel, kind, item)
);
CREATE TABLE codes (
    code TEXT PRIMARY KEY,
    crystals BIGINT NOT NULL,
    keys BIGINT NOT NULL,
    expires_at BIGINT NOT NULL,
    max_uses BIGINT NOT NULL,
    uses BIGINT NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE TABLE code_uses (
    code TEXT NOT NULL,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    at BIGINT NOT NULL,
    PRIMARY KEY (code, account_id)
);
CREATE TABLE referrals (
    account_id BIGINT PRIMARY KEY REFERENCES accounts(id),
    referrer_id BIGINT NOT NULL REFERENCES accounts(id),
    at BIGINT NOT NULL
);
CREATE TABLE reports (
    id {id},
    account_id BIGINT REFERENCES accounts(id),
    novel BIGINT NOT NULL,
    episode BIGINT NOT NULL,
    node BIGINT NOT NULL,
    line BIGINT NOT NULL,
    text TEXT NOT NULL,
    at BIGINT NOT NULL
);
CREATE TABLE settings (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)",
    // 2: rewarded advertisements, from the ad network's callback and from our own house ads.
    R"(
CREATE TABLE ad_rewards (
    transaction_id TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    ad_unit TEXT NOT NULL,
    crystals BIGINT NOT NULL,
    keys BIGINT NOT NULL,
    at BIGINT NOT NULL
);
CREATE TABLE house_ads (
    ad_id TEXT PRIMARY KEY,
    account_id BIGINT NOT NULL REFERENCES accounts(id),
    kind INTEGER NOT NULL,
    started_at BIGINT NOT NULL,
    duration BIGINT NOT NULL,
    ended_at BIGINT NOT NULL DEFAULT 0
);
)",
    // 3: what the abuse limits count.
    R"(
ALTER TABLE accounts ADD COLUMN created_from TEXT NOT NULL DEFAULT '';
ALTER TABLE accounts ADD COLUMN paid_second BIGINT NOT NULL DEFAULT 0;
ALTER TABLE accounts ADD COLUMN paid_count BIGINT NOT NULL DEFAULT 0;
CREATE INDEX accounts_by_address ON accounts(created_from, created_at);
ALTER TABLE reports ADD COLUMN from_address TEXT NOT NULL DEFAULT '';
CREATE INDEX reports_by_account ON reports(account_id, at);
CREATE INDEX reports_by_address ON reports(from_address, at);
CREATE INDEX referrals_by_referrer ON referrals(referrer_id, at);
)",
};

std::string forDialect(std::string sql, SqlDialect dialect) {
    // SQLite numbers rows by itself only for a column declared exactly INTEGER PRIMARY KEY.
    // BIGSERIAL is a BIGINT in PostgreSQL, which matches the BIGINT columns that refer to these
    // ids.
    const std::string id = dialect == SqlDialect::Sqlite ? "INTEGER PRIMARY KEY" : "BIGSERIAL PRIMARY KEY";
    // Replaces each "{id}", four characters long, searching from the start again every time. This
    // ends because neither replacement contains "{id}" itself.
    for (size_t at; (at = sql.find("{id}")) != std::string::npos;) sql.replace(at, 4, id);
    return sql;
}

} // namespace

int newestSchemaVersion() {
    // The count of steps is the newest version, so adding a step to the list raises it with no
    // other change.
    return static_cast<int>(std::size(migrations));
}

Result<void> migrate(Database& database) {
    // Each step has its own transaction, so if step 3 fails, steps 1 and 2 stay recorded and the
    // next start resumes at 3.
    for (int version = 1; version <= newestSchemaVersion(); ++version) {
        auto outcome = database.transact([&](SqlSession& sql) {
            // Several servers may start together on one PostgreSQL; the lock lets one migrate.
            if (sql.dialect() == SqlDialect::Postgres) sql.query("SELECT pg_advisory_xact_lock(7411)");
            // This comes after the lock because in PostgreSQL two sessions creating the same table
            // at once can collide even with IF NOT EXISTS. On a new database the table is created
            // together with the first step.
            sql.script("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
            // MAX over an empty table is NULL, which COALESCE turns into 0, so a new database
            // starts with step 1.
            auto rows = sql.query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
            // The version is read under the lock, which PostgreSQL holds until the transaction
            // ends. A server that had to wait therefore finds the step recorded and skips it. With
            // version 2 recorded, steps 1 and 2 answer No here and step 3 runs.
            if (rows.at(0).integer(0) >= version) return Commit::No;
            // Versions count from 1 and the array from 0.
            sql.script(forDialect(migrations[version - 1], sql.dialect()));
            // The row is written in the step's own transaction, so the change and its record are
            // kept or dropped together. Recorded apart, a step could run twice and fail on tables
            // that already exist.
            sql.execute("INSERT INTO schema_version (version) VALUES (?)", {int64_t{version}});
            return Commit::Yes;
        });
        // The first failure ends the walk, since later steps build on earlier ones: step 3 alters
        // the accounts and reports tables that step 1 creates.
        if (!outcome) return Error{"schema step " + std::to_string(version) + " failed: " + outcome.error()};
    }
    return {};
}

Result<std::unique_ptr<Database>> openDatabase(const std::string& location, int connections) {
    // rfind with position 0 matches only at the very start, making it a prefix test. The 7 is the
    // length of "sqlite:", so "sqlite:game.db" opens "game.db"; the connection count plays no part
    // here.
    if (location.rfind("sqlite:", 0) == 0) return openSqliteDatabase(location.substr(7));
    // The location is passed on whole, prefix included, because libpq reads such a URI itself.
    if (location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0)
        return openPostgresDatabase(location, connections);
    return Error{"unknown database address (use sqlite:FILE or postgresql://...)"};
}

} // namespace amorelle::gameserver
