/*
 * Carries a request from its endpoint name and text to a handler's reply, and holds the
 * transaction helpers the handlers share. Preparing resolves the name, checks the size and parses
 * the body without the storage; running first admits calls to paying endpoints against a
 * per-second limit, then calls the handler. The helpers turn a handler's reply into a commit or
 * rollback and a storage failure into a logged refusal. A reply from running still has to be
 * rendered, which the combined path does itself.
 */
#include "endpoints/Endpoints.h"

#include "ServerLog.h"
#include "server/wire/WireEndpoints.h"

#include <utility>

namespace amorelle::gameserver {
namespace {

using Handler = Reply (*)(EndpointContext&, const RequestBody&);

// A switch without a default, so an endpoint added to the contract without a handler does not compile.
Handler handlerOf(wire::Endpoint endpoint) {
    using wire::Endpoint;
    switch (endpoint) {
    case Endpoint::config:
        return endpoint::config;
    case Endpoint::login:
        return endpoint::login;
    case Endpoint::saveEpisode:
        return endpoint::saveEpisode;
    case Endpoint::endNovel:
        return endpoint::endNovel;
    case Endpoint::freeKey:
        return endpoint::freeKey;
    case Endpoint::spendKey:
        return endpoint::spendKey;
    case Endpoint::daily:
        return endpoint::daily;
    case Endpoint::unlockedContent:
        return endpoint::unlockedContent;
    case Endpoint::unlockContent:
        return endpoint::unlockContent;
    case Endpoint::unlockMultiContent:
        return endpoint::unlockMultiContent;
    case Endpoint::report:
        return endpoint::report;
    case Endpoint::referral:
        return endpoint::referral;
    case Endpoint::houseAdStart:
        return endpoint::houseAdStart;
    case Endpoint::houseAdEnd:
        return endpoint::houseAdEnd;
    }
    return nullptr;
}

// Counts the request in the account's current second, in a transaction of its own so that the
// count stays when the request itself is refused: a client that floods with requests the rules
// refuse is held back as well.
std::optional<Reply> admitPaying(EndpointContext& context, const RequestBody& body) {
    int64_t limit = context.settings.current().payingPerSecond;
    auto uid = accountUid(body);
    // A request without a valid account identifier is not counted but passed on, so that its
    // handler gives the refusal.
    if (limit <= 0 || !uid) return std::nullopt;
    int64_t now = context.clock.now();
    int64_t count = 0;
    auto outcome = context.database.transact([&](SqlSession& sql) {
        // The right-hand sides see the row as it was: with paid_second 100 and paid_count 3, a
        // request at 100 gives 4, and one at 101 starts again at 1. An unknown account updates no
        // row, leaves count at 0 and is admitted.
        auto rows =
            sql.query("UPDATE accounts SET paid_count = CASE WHEN paid_second = ? THEN paid_count + 1 "
                      "ELSE 1 END, paid_second = ? WHERE uid = ? RETURNING paid_count",
                      {now, now, *uid});
        if (!rows.empty()) count = rows.front().integer(0);
        return Commit::Yes;
    });
    if (!outcome) return storageFailed(outcome.error());
    // The count includes this request, so a limit of 5 admits the fifth within a second and
    // refuses the sixth.
    if (count > limit) return Reply::refuse(status::tooMany);
    return std::nullopt;
}

} // namespace

bool Endpoints::knows(std::string_view name) const {
    return wire::endpointNamed(name).has_value();
}

bool EndpointCall::waitsOnNetwork() const {
    return endpoint == wire::Endpoint::login && endpoint::namesSocialIdentity(body);
}

std::variant<EndpointCall, Reply> Endpoints::prepare(std::string_view name, std::string_view data,
                                                     ClientRequest client) const {
    const auto endpoint = wire::endpointNamed(name);
    if (!endpoint) return Reply::refuse(status::notFound);
    // Tested before parsing, so that no time or memory goes into parsing an oversized body.
    if (data.size() > RequestBody::largestBody) return Reply::refuse(status::tooLarge);
    auto body = RequestBody::parse(data);
    if (!body) return Reply::refuse(status::badRequest);
    body->client = std::move(client);
    return EndpointCall{*endpoint, std::move(*body)};
}

Reply Endpoints::run(const EndpointCall& call) {
    // Admission finishes its own transaction before the handler starts, so the two never nest.
    if (wire::contractOf(call.endpoint).paying)
        if (auto refused = admitPaying(context_, call.body)) return *refused;
    return handlerOf(call.endpoint)(context_, call.body);
}

Reply Endpoints::handle(std::string_view name, std::string_view data, const ClientRequest& client) {
    auto prepared = prepare(name, data, client);
    Reply reply = std::holds_alternative<Reply>(prepared) ? std::get<Reply>(std::move(prepared))
                                                          : run(std::get<EndpointCall>(prepared));
    // Refusals from prepare pass through here too, so both outcomes leave with their body made.
    reply.render();
    return reply;
}

std::optional<std::string> accountUid(const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    if (!uid || !field::isAccountUid(*uid)) return std::nullopt;
    return uid;
}

Reply onLockedAccount(EndpointContext& context, const RequestBody& body,
                      const std::function<Reply(SqlSession&, Account&, int64_t now)>& change) {
    auto uid = accountUid(body);
    if (!uid) return Reply::refuse(status::badRequest);
    // Read once, before the transaction, so that everything change writes carries the same moment.
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = lockAccountByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        return change(sql, *account, now);
    });
}

// Call it inside the transaction and before counting: the lock is held until that transaction
// ends. Keys with equal hashes merely wait for each other.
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
        // Only status 200 commits, so a body that wants its writes kept has to answer with exactly
        // that.
        return reply.status == 200 ? Commit::Yes : Commit::No;
    });
    // Checked before the reply is used: the body may have answered 200 and the commit failed
    // afterwards.
    if (!outcome) return storageFailed(outcome.error());
    return reply;
}

// The lambda's return type picks the overload: a Reply leads to the one above, a pair of Reply and
// Commit to this one.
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
    // There is nothing to commit, so the body's status plays no part in how the transaction ends.
    auto outcome = context.database.read([&](SqlSession& sql) { reply = body(sql); });
    if (!outcome) return storageFailed(outcome.error());
    return reply;
}

} // namespace amorelle::gameserver
