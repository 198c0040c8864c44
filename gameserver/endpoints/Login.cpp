#include "Accounts.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireEndpoints.h"

#include <algorithm>
#include <iterator>
#include <tuple>

namespace amorelle::gameserver::endpoint {
namespace {

struct SocialLogin {
    SocialNetwork network;
    std::string userId;
};

// The account a log-in answers with. Its record is made into JSON after the transaction: on
// SQLite one thread runs every transaction, and it should spend no time on answers.
struct Answer {
    int status = 200;
    Account account;
    int n = 0;
    std::string episodes; // only for an account restored onto a device
};

Answer refused(int status) {
    Answer answer;
    answer.status = status;
    return answer;
}

Answer found(Account account, int n = 0, std::string episodes = {}) {
    return {200, std::move(account), n, std::move(episodes)};
}

Reply replyOf(const Result<void>& outcome, const Answer& answer) {
    if (!outcome) return storageFailed(outcome.error());
    if (answer.status != 200) return Reply::refuse(answer.status);
    return Reply::json(userRecord(answer.account, answer.n, answer.episodes));
}

// The identities a log-in may name: the key of its identifier, of its access token, and its network.
constexpr std::tuple<const char*, const char*, SocialNetwork> networks[] = {
    {wire::key::vkId, wire::key::vkToken, SocialNetwork::Vk},
    {wire::key::fbId, wire::key::fbToken, SocialNetwork::Facebook}};

} // namespace

bool namesSocialIdentity(const RequestBody& body) {
    return std::any_of(std::begin(networks), std::end(networks),
                       [&](const auto& network) { return body.has(std::get<0>(network)); });
}

// Log-in by identifier ("-1" makes a new account), or with a VK or Facebook identity whose access
// token the network has confirmed. An identity that belongs to another account restores that
// account onto the device: only then does the record carry the episode counters.
Reply login(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text(wire::key::uid, 64);
    if (!uid || !field::isServerUid(*uid)) return Reply::refuse(status::badRequest);
    if (body.has(wire::key::gameCenter) && !body.text(wire::key::gameCenter, 64))
        return Reply::refuse(status::badRequest);

    std::optional<SocialLogin> social;
    for (auto [idKey, tokenKey, network] : networks) {
        if (!body.has(idKey)) continue;
        if (social) return Reply::refuse(status::badRequest); // one identity per log-in
        auto userId = body.text(idKey, 64);
        auto token = body.text(tokenKey, 1024);
        if (!userId || !field::isSocialId(*userId)) return Reply::refuse(status::badRequest);
        // Asked before the transaction: a network's answer may take a while, and no lock waits for it.
        if (!token || !context.social.verify(network, *userId, *token))
            return Reply::refuse(status::forbidden);
        social = SocialLogin{network, *userId};
    }

    // The everyday log-in of a known account only reads, beside the writes of other players.
    Answer answer;
    if (!social && *uid != "-1") {
        auto outcome = context.database.read([&](SqlSession& sql) {
            auto current = findAccountByUid(sql, *uid);
            answer = current ? found(std::move(*current)) : refused(status::notFound);
        });
        return replyOf(outcome, answer);
    }

    EconomySettings settings = context.settings.current();
    std::string address = clientAddress(body.client, settings.trustedProxies);
    int64_t now = context.clock.now();
    auto create = [&](SqlSession& sql) { return createAccount(sql, settings, address, now); };
    auto decide = [&](SqlSession& sql) -> Answer {
        std::optional<Account> current;
        if (*uid != "-1") {
            current = lockAccountByUid(sql, *uid);
            if (!current) return refused(status::notFound);
        }
        if (social) {
            if (auto owner = lockAccountBySocial(sql, social->network, social->userId)) {
                if (current && owner->id == current->id) return found(std::move(*current));
                std::string episodes = episodeCounters(sql, owner->id);
                return found(std::move(*owner), 1, std::move(episodes));
            }
            if (!current && !(current = create(sql))) return refused(status::tooMany);
            bool alreadyBound = social->network == SocialNetwork::Vk ? current->vkBound : current->fbBound;
            // Another identity of the same network already owns this account; it is not replaced.
            if (alreadyBound) return refused(status::conflict);
            bindSocial(sql, *current, social->network, social->userId);
            return found(std::move(*current));
        }
        if (!current && !(current = create(sql))) return refused(status::tooMany);
        return found(std::move(*current));
    };
    auto outcome = context.database.transact([&](SqlSession& sql) {
        answer = decide(sql);
        return answer.status == 200 ? Commit::Yes : Commit::No;
    });
    return replyOf(outcome, answer);
}

} // namespace amorelle::gameserver::endpoint
