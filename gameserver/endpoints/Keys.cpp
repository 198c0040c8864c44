/*
 * Grants and spends keys and pays the daily bonus. Each handler works on the locked account, so
 * two requests for one account cannot both pass the same check. Balance changes go through
 * changeBalance with a reason, and the timers are saved separately in the same transaction.
 */
#include "Accounts.h"
#include "GameRules.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireRecords.h"

namespace amorelle::gameserver::endpoint {
namespace {

Reply keysAnswer(const Account& account) {
    return Reply::json(wire::KeysAnswer{account.keys, account.lastKeyAt});
}

} // namespace

Reply freeKey(EndpointContext& context, const RequestBody& body) {
    return onLockedAccount(context, body, [](SqlSession& sql, Account& account, int64_t now) {
        // Worked out from the old lastKeyAt, so it must come before the timer is reset below.
        int64_t due = rules::freeKeysDue(account.keys, account.lastKeyAt, now);
        if (due <= 0) return Reply::refuse(status::conflict);
        changeBalance(sql, account, 0, due, "free key", now);
        account.lastKeyAt = now;
        saveTimers(sql, account);
        return keysAnswer(account);
    });
}

// Spending a key restarts the key timer, as it does in the game. The game spends one to open the
// episode it is about to play; the episode's save counts on it.
Reply spendKey(EndpointContext& context, const RequestBody& body) {
    return onLockedAccount(context, body, [](SqlSession& sql, Account& account, int64_t now) {
        if (!changeBalance(sql, account, 0, -1, keySpentReason, now)) return Reply::refuse(status::conflict);
        account.lastKeyAt = now;
        saveTimers(sql, account);
        return keysAnswer(account);
    });
}

Reply daily(EndpointContext& context, const RequestBody& body) {
    return onLockedAccount(context, body, [](SqlSession& sql, Account& account, int64_t now) {
        // With a window of 100, a tolerance of 10 and the last bonus at 0, a claim at 90 is
        // refused and one at 91 accepted.
        if (account.lastDailyAt + rules::dayWindowSeconds - now >= rules::dailyToleranceSeconds)
            return Reply::refuse(status::conflict);
        // The reward and the reason use the count before it rises.
        int64_t crystals = rules::dailyRewardForDay(account.dailyCount);
        changeBalance(sql, account, crystals, 0, "daily bonus " + std::to_string(account.dailyCount), now);
        account.dailyCount += 1;
        account.lastDailyAt = now;
        saveTimers(sql, account);
        return Reply::json(wire::DailyAnswer{crystals, account.dailyCount, account.lastDailyAt});
    });
}

} // namespace amorelle::gameserver::endpoint
