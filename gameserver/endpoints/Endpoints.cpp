#include "endpoints/Endpoints.h"

#include "ServerLog.h"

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

Handler find(std::string_view name) {
    for (const auto& [known, handler] : handlers)
        if (known == name) return handler;
    return nullptr;
}

} // namespace

bool Endpoints::knows(std::string_view name) const {
    return find(name) != nullptr;
}

Reply Endpoints::handle(std::string_view name, std::string_view data, const ClientRequest&) {
    Handler handler = find(name);
    if (!handler) return Reply::refuse(status::notFound);
    if (data.size() > RequestBody::largestBody) return Reply::refuse(status::tooLarge);
    auto body = RequestBody::parse(data);
    if (!body) return Reply::refuse(status::badRequest);
    return handler(context_, *body);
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

Reply inReadTransaction(EndpointContext& context, const std::function<Reply(SqlSession&)>& body) {
    Reply reply;
    auto outcome = context.database.read([&](SqlSession& sql) { reply = body(sql); });
    if (!outcome) return storageFailed(outcome.error());
    return reply;
}

} // namespace amorelle::gameserver
