#include "Accounts.h"
#include "ServerLog.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireEndpoints.h"

#include <algorithm>
#include <optional>

namespace amorelle::gameserver::endpoint {

// The episode counter only ever rises: an older device reporting a lower counter does not take
// the account's progress back. It rises only over episodes the account has opened: the counter
// after a finished episode is that episode's number plus one, the first episode of a novel is
// free, and every later one took a key spent on this server.
Reply saveEpisode(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    auto novel = body.text(wire::key::novel, 16);
    auto episode = body.text(wire::key::episode, 16);
    if (!uid || !field::isServerUid(*uid) || !novel || !episode) return Reply::refuse(status::badRequest);
    auto novelId = field::decimal(*novel, 0, largestNovel);
    auto counter = field::decimal(*episode, 0, largestCounter);
    if (!novelId || !counter) return Reply::refuse(status::badRequest);
    // Most saves change nothing (a device sending again a counter already kept): one read
    // answers them, with no write and no lock. A novel's first episode needs no key: its save is
    // one statement more, and the rest below runs only when that changed nothing.
    std::optional<int64_t> kept; // the account's counter of the novel, 1 before any save
    auto looked = context.database.read([&](SqlSession& sql) {
        auto rows = sql.query("SELECT e.episode FROM accounts a LEFT JOIN episodes e "
                              "ON e.account_id = a.id AND e.novel = ? WHERE a.uid = ?",
                              {*novelId, *uid});
        if (!rows.empty()) kept = rows.front().isNull(0) ? int64_t{1} : rows.front().integer(0);
    });
    if (!looked) return storageFailed(looked.error());
    if (!kept) return Reply::refuse(status::notFound);
    if (*counter <= *kept) return Reply::text("ok");
    if (*counter <= 2) {
        auto saved = context.database.executeAlone(
            "INSERT INTO episodes (account_id, novel, episode) SELECT id, ?, ? FROM accounts WHERE uid = ? "
            "ON CONFLICT (account_id, novel) DO UPDATE SET episode = excluded.episode "
            "WHERE episodes.episode < excluded.episode",
            {*novelId, *counter, *uid});
        if (!saved) return storageFailed(saved.error());
        if (*saved == 1) return Reply::text("ok");
    }
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = accountIdByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        auto reachedNow = [&] {
            auto stored = sql.query("SELECT episode FROM episodes WHERE account_id = ? AND novel = ?",
                                    {*account, *novelId});
            return stored.empty() ? int64_t{1} : stored.front().integer(0);
        };
        int64_t reached = reachedNow();
        if (*counter <= reached) return Reply::text("ok");
        // Episodes reached .. counter - 1 were finished now; all but a first one needed a key.
        if (*counter - std::max<int64_t>(reached, 2) > 0) {
            // Locked and read again, so that two saves at once cannot both count the same key.
            lockAccountById(sql, *account);
            reached = reachedNow();
            if (*counter <= reached) return Reply::text("ok");
            // The keys spent that no saved counter accounts for yet are the ones still open, so
            // the rule holds for progress saved before it, too.
            int64_t keyed = *counter - std::max<int64_t>(reached, 2);
            int64_t spent = sql.query("SELECT COUNT(*) FROM ledger WHERE account_id = ? AND reason = ?",
                                      {*account, std::string(keySpentReason)})
                                .at(0)
                                .integer(0);
            int64_t used = sql.query("SELECT COALESCE(SUM(episode - 2), 0) FROM episodes "
                                     "WHERE account_id = ? AND episode > 2",
                                     {*account})
                               .at(0)
                               .integer(0);
            if (keyed > spent - used) {
                Log::warning("saveEp.php refused: account " + std::to_string(*account) +
                             " reported episode " + std::to_string(*counter) + " of novel " +
                             std::to_string(*novelId) + ", beyond those its keys opened");
                return Reply::refuse(status::conflict);
            }
        }
        sql.execute("INSERT INTO episodes (account_id, novel, episode) VALUES (?, ?, ?) "
                    "ON CONFLICT (account_id, novel) DO UPDATE SET episode = excluded.episode",
                    {*account, *novelId, *counter});
        return Reply::text("ok");
    });
}

Reply endNovel(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    auto novel = body.text(wire::key::novel, 16);
    if (!uid || !field::isServerUid(*uid) || !novel) return Reply::refuse(status::badRequest);
    auto novelId = field::decimal(*novel, 0, largestNovel);
    if (!novelId) return Reply::refuse(status::badRequest);
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = accountIdByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        sql.execute("INSERT INTO completions (account_id, novel, at) VALUES (?, ?, ?) ON CONFLICT DO NOTHING",
                    {*account, *novelId, now});
        return Reply::text("ok");
    });
}

} // namespace amorelle::gameserver::endpoint
