#include "Accounts.h"
#include "endpoints/Endpoints.h"

namespace amorelle::gameserver::endpoint {
namespace {

struct SocialLogin {
    SocialNetwork network;
    std::string userId;
};

} // namespace

// Log-in by identifier ("-1" makes a new account), or with a VK or Facebook identity whose access
// token the network has confirmed. An identity that belongs to another account restores that
// account onto the device: only then does the record carry the episode counters.
Reply login(EndpointContext& context, const RequestBody& body) {
    auto uid = body.text("u_id", 64);
    if (!uid || !field::isServerUid(*uid)) return Reply::refuse(status::badRequest);
    if (body.has("u_gc") && !body.text("u_gc", 64)) return Reply::refuse(status::badRequest);

    std::optional<SocialLogin> social;
    const std::tuple<const char*, const char*, SocialNetwork> networks[] = {
        {"u_vk", "u_vk_t", SocialNetwork::Vk}, {"u_fb", "u_fb_t", SocialNetwork::Facebook}};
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
    if (!social && *uid != "-1") {
        return inReadTransaction(context, [&](SqlSession& sql) {
            auto current = findAccountByUid(sql, *uid);
            if (!current) return Reply::refuse(status::notFound);
            return Reply::json(userRecord(sql, *current, 0, false));
        });
    }

    EconomySettings settings = context.settings.current();
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        std::optional<Account> current;
        if (*uid != "-1") {
            current = lockAccountByUid(sql, *uid);
            if (!current) return Reply::refuse(status::notFound);
        }
        if (social) {
            if (auto owner = lockAccountBySocial(sql, social->network, social->userId)) {
                if (current && owner->id == current->id)
                    return Reply::json(userRecord(sql, *current, 0, false));
                return Reply::json(userRecord(sql, *owner, 1, true));
            }
            if (!current) current = createAccount(sql, settings, now);
            bool alreadyBound = social->network == SocialNetwork::Vk ? current->vkBound : current->fbBound;
            // Another identity of the same network already owns this account; it is not replaced.
            if (alreadyBound) return Reply::refuse(status::conflict);
            bindSocial(sql, *current, social->network, social->userId);
            return Reply::json(userRecord(sql, *current, 0, false));
        }
        if (!current) current = createAccount(sql, settings, now);
        return Reply::json(userRecord(sql, *current, 0, false));
    });
}

} // namespace amorelle::gameserver::endpoint
