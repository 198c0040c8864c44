#include "endpoints/Endpoints.h"

#include "ServerLog.h"

#include <algorithm>
#include <array>
#include <utility>

namespace amorelle::gameserver {
namespace {

using Handler = Reply (*)(EndpointContext&, const RequestBody&);

constexpr std::array<std::pair<std::string_view, Handler>, 14> handlers = {{
    {"confa.cnf", endpoint::config},
    {"login9.php", endpoint::login},
    {"saveEp.php", endpoint::saveEpisode},
    {"endNov.php", endpoint::endNovel},
    {"upKey.php", endpoint::freeKey},
    {"spKey.php", endpoint::spendKey},
    {"daily.php", endpoint::daily},
    {"getUnlockedContent.php", endpoint::unlockedContent},
    {"unlockContent.php", endpoint::unlockContent},
    {"unlockMultiContent.php", endpoint::unlockMultiContent},
    {"report.php", endpoint::report},
    {"referal.php", endpoint::referral},
    {"adStart.php", endpoint::houseAdStart},
    {"adEnd.php", endpoint::houseAdEnd},
}};

// The endpoints that grant or spend crystals and keys; one account may call them only so often.
constexpr std::array<std::string_view, 8> paying = {
    "upKey.php",   "spKey.php",   "daily.php", "unlockContent.php", "unlockMultiContent.php",
    "referal.php", "adStart.php", "adEnd.php"};

Handler find(std::string_view name) {
    for (const auto& [known, handler] : handlers)
        if (known == name) return handler;
    return nullptr;
}

// Counts the request in the account's current second, in a transaction of its own so that the
// count stays when the request itself is refused: a client that floods with requests the rules
// refuse is held back as well.
std::optional<Reply> admitPaying(EndpointContext& context, const RequestBody& body) {
    int64_t limit = context.settings.current().payingPerSecond;
    auto uid = body.text("u_id", 64);
    if (limit <= 0 || !uid || !field::isServerUid(*uid) || *uid == "-1") return std::nullopt;
    int64_t now = context.clock.now();
    int64_t count = 0;
    auto outcome = context.database.transact([&](SqlSession& sql) {
        auto rows =
            sql.query("UPDATE accounts SET paid_count = CASE WHEN paid_second = ? THEN paid_count + 1 "
                      "ELSE 1 END, paid_second = ? WHERE uid = ? RETURNING paid_count",
                      {now, now, *uid});
        if (!rows.empty()) count = rows.front().integer(0);
        return Commit::Yes;
    });
    if (!outcome) return storageFailed(outcome.error());
    if (count > limit) return Reply::refuse(status::tooMany);
    return std::nullopt;
}

} // namespace

bool Endpoints::knows(std::string_view name) const {
    return find(name) != nullptr;
}

Reply Endpoints::handle(std::string_view name, std::string_view data, const ClientRequest& client) {
    Handler handler = find(name);
    if (!handler) return Reply::refuse(status::notFound);
    if (data.size() > RequestBody::largestBody) return Reply::refuse(status::tooLarge);
    auto body = RequestBody::parse(data);
    if (!body) return Reply::refuse(status::badRequest);
    body->client = client;
    if (std::find(paying.begin(), paying.end(), name) != paying.end())
        if (auto refused = admitPaying(context_, *body)) return *refused;
    return handler(context_, *body);
}

void lockCounted(SqlSession& sql, const std::string& key) {
    if (sql.dialect() == SqlDialect::Postgres)
        sql.query("SELECT pg_advisory_xact_lock(7412, hashtext(?))", {key});
}

Reply storageFailed(const std::string& error) {
    Log::error("storage failed: " + error);
    return Reply::refuse(status::storageFailed);
}

Reply inTransaction(EndpointContext& context, const std::function<Reply(SqlSession&)>& body) {
    Reply reply;
    auto outcome = context.database.transact([&](SqlSession& sql) {
        reply = body(sql);
        return reply.status == 200 ? Commit::Yes : Commit::No;
    });
    if (!outcome) return storageFailed(outcome.error());
    return reply;
}

Reply inTransaction(EndpointContext& context,
                    const std::function<std::pair<Reply, Commit>(SqlSession&)>& body) {
    Reply reply;
    auto outcome = context.database.transact([&](SqlSession& sql) {
        auto [answer, commit] = body(sql);
        reply = std::move(answer);
        return commit;
    });
    if (!outcome) return storageFailed(outcome.error());
    return reply;
}

Reply inReadTransaction(EndpointContext& context, const std::function<Reply(SqlSession&)>& body) {
    Reply reply;
    auto outcome = context.database.read([&](SqlSession& sql) { reply = body(sql); });
    if (!outcome) return storageFailed(outcome.error());
    return reply;
}

} // namespace amorelle::gameserver
