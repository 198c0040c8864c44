/*
 * Reads, creates and changes player accounts in SQL, on PostgreSQL or SQLite. Whole-account
 * lookups share one column list and one row reader, and can lock the row they find. Balances
 * change in the database and in the Account together, with a ledger row, while timers and counters
 * are set on the Account first and reach the table through saveTimers. No function here begins or
 * commits a transaction, so a caller that locks, changes and saves must hold one around all three
 * steps.
 */
#include "Accounts.h"

#include "endpoints/Endpoints.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace amorelle::gameserver {
namespace {

// accountFromRow reads these by position, so a column added or moved here must be matched there.
// The last two only tell whether a social id is bound; the id itself is not loaded.
constexpr const char* accountColumns =
    "id, uid, referral_code, crystals, keys, last_key_at, last_ad_at, last_key_ad_at, ad_day_at, "
    "key_ad_day_at, ad_count, key_ad_count, daily_count, last_daily_at, referred, vk_id IS NOT NULL, "
    "fb_id IS NOT NULL";

Account accountFromRow(const SqlRow& row) {
    Account account;
    account.id = row.integer(0);
    account.uid = row.text(1);
    account.referralCode = row.text(2);
    account.crystals = row.integer(3);
    account.keys = row.integer(4);
    account.lastKeyAt = row.integer(5);
    account.crystalAds.lastAt = row.integer(6);
    account.keyAds.lastAt = row.integer(7);
    account.crystalAds.startAt = row.integer(8);
    account.keyAds.startAt = row.integer(9);
    account.crystalAds.count = row.integer(10);
    account.keyAds.count = row.integer(11);
    account.dailyCount = row.integer(12);
    account.lastDailyAt = row.integer(13);
    account.referred = row.integer(14) != 0;
    // PostgreSQL answers a boolean expression as "t"/"f", SQLite as 1/0.
    auto truth = [&](size_t column) { return row.text(column) == "t" || row.text(column) == "1"; };
    account.vkBound = truth(15);
    account.fbBound = truth(16);
    return account;
}

// `where` becomes part of the statement text and must hold exactly one placeholder, which `value`
// fills. No matching row gives nullopt.
std::optional<Account> selectOne(SqlSession& sql, const std::string& where, SqlValue value, bool lock) {
    std::string statement = std::string("SELECT ") + accountColumns + " FROM accounts WHERE " + where;
    // SQLite has no FOR UPDATE clause and would reject the statement. On PostgreSQL the row stays
    // locked until the transaction ends.
    if (lock && sql.dialect() == SqlDialect::Postgres) statement += " FOR UPDATE";
    auto rows = sql.query(statement, {std::move(value)});
    if (rows.empty()) return std::nullopt;
    return accountFromRow(rows.front());
}

// Letters and digits a player can read back and type without confusing them; never "_", which
// marks the operator's redemption codes.
std::string newReferralCode() {
    static constexpr char alphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no secure random source");
    std::string code;
    // sizeof counts the terminating zero, hence the minus 1, which leaves 31 characters. A byte of
    // 200 gives 200 % 31 = 14, the letter r.
    for (unsigned char byte : bytes) code += alphabet[byte % (sizeof alphabet - 1)];
    return code;
}

} // namespace

// The text is twice as long as `bytes`: 16 bytes give 32 hex digits. A failing random source
// throws, so no token is made from the zero-filled buffer.
std::string randomToken(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
        throw std::runtime_error("no secure random source");
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    // Unsigned matters: where char is signed, a byte of 0x80 or more would shift to a negative
    // index.
    for (unsigned char byte : raw) {
        text += hex[byte >> 4];
        text += hex[byte & 15];
    }
    return text;
}

// Use this before changing an account, so that on PostgreSQL a second request for the same row
// waits instead of working from old values.
std::optional<Account> lockAccountByUid(SqlSession& sql, const std::string& uid) {
    return selectOne(sql, "uid = ?", uid, true);
}

std::optional<Account> lockAccountById(SqlSession& sql, int64_t id) {
    return selectOne(sql, "id = ?", id, true);
}

std::optional<Account> lockAccountBySocial(SqlSession& sql, SocialNetwork network,
                                           const std::string& socialId) {
    return selectOne(sql, network == SocialNetwork::Vk ? "vk_id = ?" : "fb_id = ?", socialId, true);
}

// Takes no lock, so the values may be out of date by the time they are used; suited to reading,
// not to a later saveTimers.
std::optional<Account> findAccountByUid(SqlSession& sql, const std::string& uid) {
    return selectOne(sql, "uid = ?", uid, false);
}

std::optional<int64_t> accountIdByUid(SqlSession& sql, const std::string& uid) {
    auto rows = sql.query("SELECT id FROM accounts WHERE uid = ?", {uid});
    if (rows.empty()) return std::nullopt;
    return rows.front().integer(0);
}

std::optional<int64_t> accountIdByReferralCode(SqlSession& sql, const std::string& code) {
    auto rows = sql.query("SELECT id FROM accounts WHERE referral_code = ?", {code});
    if (rows.empty()) return std::nullopt;
    return rows.front().integer(0);
}

// Returns nullopt only when the address has reached its hourly limit; every other failure throws.
std::optional<Account> createAccount(SqlSession& sql, const EconomySettings& settings,
                                     const std::string& clientAddress, int64_t now) {
    // A limit of zero or less turns the check off. The lock comes before the count, since
    // otherwise two sign-ups from one address could both count before either inserts.
    if (settings.accountsPerAddressHour > 0) {
        lockCounted(sql, "accounts " + clientAddress);
        auto made = sql.query("SELECT COUNT(*) FROM accounts WHERE created_from = ? AND created_at > ?",
                              {clientAddress, now - 3600});
        if (overLimit(made.at(0).integer(0), settings.accountsPerAddressHour)) return std::nullopt;
    }
    // A conflict returns no row instead of an error, which on PostgreSQL would abort the whole
    // transaction. Each new attempt draws both the uid and the code afresh.
    for (int attempt = 0; attempt < 8; ++attempt) {
        auto rows = sql.query("INSERT INTO accounts (uid, referral_code, created_at, created_from) "
                              "VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id",
                              {randomToken(16), newReferralCode(), now, clientAddress});
        if (rows.empty()) continue; // a referral code already taken; draw again
        // Reading the row back fills the Account with the table's defaults for columns the insert
        // does not name.
        auto account = lockAccountById(sql, rows.front().integer(0));
        if (!account) break;
        // The starting amounts go through changeBalance so that the ledger accounts for them too.
        // Negative settings count as 0, and if both are 0 no ledger row is written.
        if (!changeBalance(sql, *account, std::max<int64_t>(0, settings.startCrystals),
                           std::max<int64_t>(0, settings.startKeys), "signup", now))
            break;
        return *account;
    }
    throw SqlError("cannot create an account");
}

// Amounts are signed, and both balances change or neither does. False means that one would fall
// below zero, and then the Account and the ledger stay as they were.
bool changeBalance(SqlSession& sql, Account& account, int64_t crystals, int64_t keys,
                   const std::string& reason, int64_t now) {
    if (crystals == 0 && keys == 0) return true;
    // The check and the change are one statement, judged on the stored balance rather than the
    // copy in memory. With 5 crystals stored, -7 matches no row and changes nothing.
    int64_t changed = sql.execute("UPDATE accounts SET crystals = crystals + ?, keys = keys + ? "
                                  "WHERE id = ? AND crystals + ? >= 0 AND keys + ? >= 0",
                                  {crystals, keys, account.id, crystals, keys});
    if (changed != 1) return false;
    sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) VALUES (?, ?, ?, ?, ?)",
                {account.id, crystals, keys, reason, now});
    // Keeps the copy in step with the row, so that a following userRecord shows the new balance.
    account.crystals += crystals;
    account.keys += keys;
    return true;
}

// Crystals and keys are left out on purpose: changeBalance alone updates them. All the other
// values are overwritten from memory, so the Account should come from one of the locking lookups.
void saveTimers(SqlSession& sql, const Account& account) {
    sql.execute("UPDATE accounts SET last_key_at = ?, last_ad_at = ?, last_key_ad_at = ?, ad_day_at = ?, "
                "key_ad_day_at = ?, ad_count = ?, key_ad_count = ?, daily_count = ?, last_daily_at = ?, "
                "referred = ? WHERE id = ?",
                {account.lastKeyAt, account.crystalAds.lastAt, account.keyAds.lastAt,
                 account.crystalAds.startAt, account.keyAds.startAt, account.crystalAds.count,
                 account.keyAds.count, account.dailyCount, account.lastDailyAt,
                 int64_t{account.referred ? 1 : 0}, account.id});
}

// The flag is set after the update, so an update that throws leaves the Account unchanged.
void bindSocial(SqlSession& sql, Account& account, SocialNetwork network, const std::string& socialId) {
    sql.execute(network == SocialNetwork::Vk ? "UPDATE accounts SET vk_id = ? WHERE id = ?"
                                             : "UPDATE accounts SET fb_id = ? WHERE id = ?",
                {socialId, account.id});
    (network == SocialNetwork::Vk ? account.vkBound : account.fbBound) = true;
}

// Builds "novel:episode" pairs joined by commas, such as "1:3,4:2"; an account without episodes
// gives an empty string.
std::string episodeCounters(SqlSession& sql, int64_t accountId) {
    std::string counters;
    for (const SqlRow& row :
         sql.query("SELECT novel, episode FROM episodes WHERE account_id = ? ORDER BY novel", {accountId})) {
        if (!counters.empty()) counters += ',';
        counters += row.text(0) + ":" + row.text(1);
    }
    return counters;
}

// Balances and counts are narrowed to 32 bits and must stay within 2147483647 to arrive unchanged.
// The ad times are easy to swap: lad and dad come from crystalAds, lkad and dadk from keyAds.
UserClass userRecord(const Account& account, int n, std::string episodes) {
    UserClass user;
    user.akc = static_cast<int32_t>(account.keyAds.count);
    user.ac = static_cast<int32_t>(account.crystalAds.count);
    user.c = static_cast<int32_t>(account.crystals);
    user.k = static_cast<int32_t>(account.keys);
    user.u_id = account.uid;
    user.lkey = account.lastKeyAt;
    user.lad = account.crystalAds.lastAt;
    user.lkad = account.keyAds.lastAt;
    user.dad = account.crystalAds.startAt;
    user.dadk = account.keyAds.startAt;
    user.m = account.referralCode;
    user.n = n;
    user.s = account.referred;
    user.v = account.vkBound;
    user.f = account.fbBound;
    user.dyCnt = static_cast<int32_t>(account.dailyCount);
    user.ldyGd = account.lastDailyAt;
    user.sav = std::move(episodes);
    return user;
}

} // namespace amorelle::gameserver
