#include "Accounts.h"
#include "endpoints/Endpoints.h"

namespace amorelle::gameserver::endpoint {

// The episode counter only ever rises: an older device reporting a lower counter does not take
// the account's progress back.
Reply saveEpisode(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text("u_id", 64);
    auto novel = body.text("n", 16);
    auto episode = body.text("ep", 16);
    if (!uid || !field::isServerUid(*uid) || !novel || !episode) return Reply::refuse(status::badRequest);
    auto novelId = field::decimal(*novel, 0, largestNovel);
    auto counter = field::decimal(*episode, 0, largestCounter);
    if (!novelId || !counter) return Reply::refuse(status::badRequest);
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = accountIdByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        sql.execute("INSERT INTO episodes (account_id, novel, episode) VALUES (?, ?, ?) "
                    "ON CONFLICT (account_id, novel) DO UPDATE SET episode = excluded.episode "
                    "WHERE excluded.episode > episodes.episode",
                    {*account, *novelId, *counter});
        return Reply::text("ok");
    });
}

Reply endNovel(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text("u_id", 64);
    auto novel = body.text("n", 16);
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
