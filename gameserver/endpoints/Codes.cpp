#include "Accounts.h"
#include "GameRules.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireEndpoints.h"
#include "server/wire/CodeText.h"
#include "server/wire/WireRecords.h"

#include <algorithm>

namespace amorelle::gameserver::endpoint {
namespace {

// Statuses beyond those the game knows by name; it shows them to the player as an error number.
constexpr int unknownCode = -3;
constexpr int secondReferral = -4;
constexpr int ownCode = -5;

Reply status(int code) {
    ProtoRedemAnswer answer;
    answer.c = std::to_string(code);
    return Reply::json(answer);
}

Reply granted(int64_t crystals, int64_t keys) {
    ProtoRedemAnswer answer;
    answer.c = std::to_string(crystals);
    answer.k = std::to_string(keys);
    return Reply::json(answer);
}

// An operator's code: crystals and keys, an expiry, a limit of uses, once per account.
Reply redeem(SqlSession& sql, Account& account, const std::string& code, int64_t now) {
    auto rows =
        sql.query("SELECT crystals, keys, expires_at, max_uses, uses FROM codes WHERE code = ?", {code});
    if (rows.empty()) return status(unknownCode);
    const SqlRow& row = rows.front();
    int64_t crystals = row.integer(0), keys = row.integer(1), expiresAt = row.integer(2),
            maxUses = row.integer(3);
    if (!sql.query("SELECT 1 FROM code_uses WHERE code = ? AND account_id = ?", {code, account.id}).empty()) {
        ProtoRedemAnswer answer;
        answer.c = std::to_string(redemStatus::usedBefore);
        answer.red = code;
        return Reply::json(answer);
    }
    if (expiresAt > 0 && now >= expiresAt) return status(redemStatus::expired);
    if (sql.execute("UPDATE codes SET uses = uses + 1 WHERE code = ? AND (max_uses = 0 OR uses < ?)",
                    {code, maxUses}) != 1)
        return status(redemStatus::silent);
    sql.execute("INSERT INTO code_uses (code, account_id, at) VALUES (?, ?, ?)", {code, account.id, now});
    changeBalance(sql, account, crystals, keys, "code " + code, now);
    if (keys > 0) {
        account.lastKeyAt = now; // keys from a code restart the key timer, as in the game
        saveTimers(sql, account);
    }
    return granted(crystals, keys);
}

// Another player's referral code: not one's own, one per account, both players credited.
Reply refer(SqlSession& sql, const std::string& uid, const std::string& code, const EconomySettings& settings,
            int64_t now) {
    auto selfId = accountIdByUid(sql, uid);
    if (!selfId) return Reply::refuse(status::notFound);
    auto ownerId = accountIdByReferralCode(sql, code);
    if (!ownerId) return status(unknownCode);
    if (*ownerId == *selfId) return status(ownCode);
    // Both rows are locked in the order of their ids, so two players typing each other's codes
    // at the same moment cannot deadlock.
    auto first = lockAccountById(sql, std::min(*selfId, *ownerId));
    auto second = lockAccountById(sql, std::max(*selfId, *ownerId));
    if (!first || !second) return Reply::refuse(status::notFound);
    Account& self = first->id == *selfId ? *first : *second;
    Account& owner = first->id == *selfId ? *second : *first;
    if (self.referred) return status(secondReferral);
    // Only a player who has played counts: an account made just to type a code credits nobody.
    if (sql.query("SELECT 1 FROM episodes WHERE account_id = ? AND episode > 1 UNION ALL "
                  "SELECT 1 FROM completions WHERE account_id = ?",
                  {self.id, self.id})
            .empty())
        return status(redemStatus::notYet);
    auto credited = sql.query("SELECT COUNT(*), COALESCE(SUM(CASE WHEN at > ? THEN 1 ELSE 0 END), 0) "
                              "FROM referrals WHERE referrer_id = ?",
                              {now - rules::dayWindowSeconds, owner.id});
    if (overLimit(credited.at(0).integer(0), settings.referralsTotal) ||
        overLimit(credited.at(0).integer(1), settings.referralsPerDay))
        return Reply::refuse(status::tooMany);
    self.referred = true;
    saveTimers(sql, self);
    sql.execute("INSERT INTO referrals (account_id, referrer_id, at) VALUES (?, ?, ?)",
                {self.id, owner.id, now});
    int64_t crystals = std::max<int64_t>(0, settings.referralCrystals);
    changeBalance(sql, self, crystals, 0, "referral code " + code, now);
    changeBalance(sql, owner, std::max<int64_t>(0, settings.referrerCrystals), 0, "referred " + self.uid,
                  now);
    return granted(crystals, 0);
}

} // namespace

Reply referral(EndpointContext& context, const RequestBody& body) {
    auto uid = accountUid(body);
    // 64 characters, in whatever script; four bytes each at most.
    auto typed = body.text(wire::key::code, 4 * 64);
    if (!uid || !typed || codeLength(*typed) > 64) return Reply::refuse(status::badRequest);
    std::string code = lowerCaseCode(*typed);
    EconomySettings settings = context.settings.current();
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        if (code.find('_') != std::string::npos) {
            auto account = lockAccountByUid(sql, *uid);
            if (!account) return Reply::refuse(status::notFound);
            return redeem(sql, *account, code, now);
        }
        return refer(sql, *uid, code, settings, now);
    });
}

} // namespace amorelle::gameserver::endpoint
