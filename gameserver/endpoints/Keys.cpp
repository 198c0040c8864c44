#include "Accounts.h"
#include "GameRules.h"
#include "endpoints/Endpoints.h"

namespace amorelle::gameserver::endpoint {
namespace {

std::optional<std::string> accountUid(const RequestBody& body) {
    auto uid = body.text("u_id", 64);
    if (!uid || !field::isServerUid(*uid) || *uid == "-1") return std::nullopt;
    return uid;
}

} // namespace

Reply freeKey(EndpointContext& context, const RequestBody& body) {
    auto uid = accountUid(body);
    if (!uid) return Reply::refuse(status::badRequest);
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = lockAccountByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        int64_t due = rules::freeKeysDue(account->keys, account->lastKeyAt, now);
        if (due <= 0) return Reply::refuse(status::conflict);
        changeBalance(sql, *account, 0, due, "free key", now);
        account->lastKeyAt = now;
        saveTimers(sql, *account);
        return Reply::json({{"k", account->keys}, {"lkey", account->lastKeyAt}});
    });
}

// Spending a key restarts the key timer, as it does in the game. The game spends one to open the
// episode it is about to play; the episode's save counts on it.
Reply spendKey(EndpointContext& context, const RequestBody& body) {
    auto uid = accountUid(body);
    if (!uid) return Reply::refuse(status::badRequest);
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = lockAccountByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        if (!changeBalance(sql, *account, 0, -1, keySpentReason, now)) return Reply::refuse(status::conflict);
        account->lastKeyAt = now;
        saveTimers(sql, *account);
        return Reply::json({{"k", account->keys}, {"lkey", account->lastKeyAt}});
    });
}

Reply daily(EndpointContext& context, const RequestBody& body) {
    auto uid = accountUid(body);
    if (!uid) return Reply::refuse(status::badRequest);
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = lockAccountByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        if (account->lastDailyAt + rules::dayWindowSeconds - now >= rules::dailyToleranceSeconds)
            return Reply::refuse(status::conflict);
        int64_t crystals = rules::dailyRewardForDay(account->dailyCount);
        changeBalance(sql, *account, crystals, 0, "daily bonus " + std::to_string(account->dailyCount), now);
        account->dailyCount += 1;
        account->lastDailyAt = now;
        saveTimers(sql, *account);
        return Reply::json(
            {{"c", crystals}, {"dyCnt", account->dailyCount}, {"ldyGd", account->lastDailyAt}});
    });
}

} // namespace amorelle::gameserver::endpoint
