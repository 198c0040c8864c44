#include "Accounts.h"
#include "GameRules.h"
#include "endpoints/Endpoints.h"
#include "server/wire/WireEndpoints.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

namespace amorelle::gameserver {
namespace {

// The reward kinds of rewarded advertisements that the server credits.
enum class AdKind { Crystals = 0, EpisodeEnded = 2, Keys = 3 };

// The ledger's reasons of episode-end advertisements start with this, so that they can be counted.
constexpr const char* episodeAdReason = "episode end ";

// The episode-end panel offers its advertisement after every episode, outside the day windows, so
// the server credits one per episode the account has finished (each novel's counter stands one past
// its last finished episode), however often the panel is opened.
bool episodeAdDue(SqlSession& sql, const Account& account) {
    const int64_t finished = sql.query("SELECT COALESCE(SUM(episode - 1), 0) FROM episodes "
                                       "WHERE account_id = ? AND episode > 1",
                                       {account.id})
                                 .at(0)
                                 .integer(0);
    const int64_t credited = sql.query("SELECT COUNT(*) FROM ledger WHERE account_id = ? AND reason LIKE ?",
                                       {account.id, std::string(episodeAdReason) + "%"})
                                 .at(0)
                                 .integer(0);
    return credited < finished;
}

struct Credit {
    int64_t crystals = 0;
    int64_t keys = 0;
};

// Counts one watched advertisement in its day window and credits it; nothing when the day's
// limit or the gap between two advertisements says no.
std::optional<Credit> creditAd(SqlSession& sql, Account& account, AdKind kind, int64_t crystals,
                               const EconomySettings& settings, const std::string& reason, int64_t now) {
    Credit credit;
    if (kind == AdKind::EpisodeEnded) {
        if (!episodeAdDue(sql, account)) return std::nullopt;
        credit.crystals = std::clamp<int64_t>(crystals, 0, settings.adMaxCrystals);
        changeBalance(sql, account, credit.crystals, 0, episodeAdReason + reason, now);
        return credit;
    }
    if (kind == AdKind::Crystals) {
        if (!rules::takeAd(account.crystalAds, settings.config.adc, now)) return std::nullopt;
        credit.crystals = std::clamp<int64_t>(crystals, 0, settings.adMaxCrystals);
    } else {
        if (!rules::takeAd(account.keyAds, settings.config.adk, now)) return std::nullopt;
        credit.keys = 1;
    }
    saveTimers(sql, account);
    changeBalance(sql, account, credit.crystals, credit.keys, reason, now);
    return credit;
}

std::string hmacHex(const std::string& secret, const std::string& message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length);
    static constexpr char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

std::optional<std::string> single(const std::multimap<std::string, std::string>& query, const char* key,
                                  size_t maxBytes) {
    if (query.count(key) != 1) return std::nullopt;
    const std::string& value = query.find(key)->second;
    if (value.empty() || value.size() > maxBytes) return std::nullopt;
    for (unsigned char c : value)
        if (c <= 0x20 || c >= 0x7f) return std::nullopt;
    return value;
}

} // namespace

std::string adCallbackSignature(const std::string& secret, const std::string& adUnit,
                                const std::string& amount, const std::string& transactionId,
                                const std::string& userId) {
    return hmacHex(secret, "ad_unit=" + adUnit + "&reward_amount=" + amount +
                               "&transaction_id=" + transactionId + "&user_id=" + userId);
}

// The ad network's server-side verification: signed with the shared secret, applied once per
// transaction id, counted in the same day windows as the game's own count.
Reply Endpoints::adCallback(const std::multimap<std::string, std::string>& query, const ClientRequest&) {
    if (context_.adCallbackSecret.empty()) return Reply::refuse(status::unavailable);
    auto userId = single(query, "user_id", 64);
    auto adUnit = single(query, "ad_unit", 128);
    auto amount = single(query, "reward_amount", 12);
    auto transactionId = single(query, "transaction_id", 128);
    auto signature = single(query, "signature", 128);
    if (!userId || !adUnit || !amount || !transactionId || !signature)
        return Reply::refuse(status::badRequest);
    std::string expected =
        adCallbackSignature(context_.adCallbackSecret, *adUnit, *amount, *transactionId, *userId);
    std::string given = *signature;
    std::transform(given.begin(), given.end(), given.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (given.size() != expected.size() || CRYPTO_memcmp(given.data(), expected.data(), expected.size()) != 0)
        return Reply::refuse(status::forbidden);

    auto crystals = field::decimal(*amount, 0, 1'000'000);
    if (!field::isAccountUid(*userId) || !crystals) return Reply::refuse(status::badRequest);
    EconomySettings settings = context_.settings.current();
    std::optional<AdKind> kind;
    if (*adUnit == settings.adUnitCrystals) kind = AdKind::Crystals;
    if (*adUnit == settings.adUnitKeys) kind = AdKind::Keys;
    if (*adUnit == settings.adUnitEpisodeEnded) kind = AdKind::EpisodeEnded;
    if (!kind) return Reply::refuse(status::badRequest);
    int64_t now = context_.clock.now();
    using Outcome = std::pair<Reply, Commit>;
    return inTransaction(context_, [&](SqlSession& sql) -> Outcome {
        auto account = lockAccountByUid(sql, *userId);
        if (!account) return {Reply::refuse(status::notFound), Commit::No};
        int64_t inserted =
            sql.execute("INSERT INTO ad_rewards (transaction_id, account_id, ad_unit, crystals, "
                        "keys, at) VALUES (?, ?, ?, 0, 0, ?) ON CONFLICT DO NOTHING",
                        {*transactionId, account->id, *adUnit, now});
        // A transaction id seen before, credited or refused, is a replay.
        if (inserted == 0) return {Reply::refuse(status::conflict), Commit::No};
        auto credit = creditAd(sql, *account, *kind, *crystals, settings, "ad " + *transactionId, now);
        // Refused by the gap or the day's limit: the id stays spent with nothing credited, so the
        // same signed address sent again later is still refused.
        if (!credit) return {Reply::refuse(status::conflict), Commit::Yes};
        sql.execute("UPDATE ad_rewards SET crystals = ?, keys = ? WHERE transaction_id = ?",
                    {credit->crystals, credit->keys, *transactionId});
        return {Reply::text("ok"), Commit::Yes};
    });
}

namespace endpoint {

// The desktop game's own advertisement: the start hands out an id and how long it lasts.
Reply houseAdStart(EndpointContext& context, const RequestBody& body) {
    auto uid = accountUid(body);
    auto type = body.text(wire::key::adKind, 4);
    if (!uid || !type) return Reply::refuse(status::badRequest);
    auto kind = field::decimal(*type, 0, 9);
    if (!kind || (*kind != static_cast<int>(AdKind::Crystals) && *kind != static_cast<int>(AdKind::Keys) &&
                  *kind != static_cast<int>(AdKind::EpisodeEnded)))
        return Reply::refuse(status::badRequest);
    EconomySettings settings = context.settings.current();
    int64_t now = context.clock.now();
    return inTransaction(context, [&](SqlSession& sql) {
        auto account = accountIdByUid(sql, *uid);
        if (!account) return Reply::refuse(status::notFound);
        std::string adId = randomToken(16);
        sql.execute(
            "INSERT INTO house_ads (ad_id, account_id, kind, started_at, duration) VALUES (?, ?, ?, ?, ?)",
            {adId, *account, *kind, now, settings.houseAdSeconds});
        return Reply::json(wire::HouseAdStarted{adId, settings.houseAdSeconds});
    });
}

// The end credits the reward once per advertisement, and only once it has run its full time.
Reply houseAdEnd(EndpointContext& context, const RequestBody& body) {
    auto uid = accountUid(body);
    auto adId = body.text(wire::key::adId, 64);
    if (!uid || !adId) return Reply::refuse(status::badRequest);
    EconomySettings settings = context.settings.current();
    int64_t now = context.clock.now();
    using Outcome = std::pair<Reply, Commit>;
    return inTransaction(context, [&](SqlSession& sql) -> Outcome {
        auto account = lockAccountByUid(sql, *uid);
        if (!account) return {Reply::refuse(status::notFound), Commit::No};
        auto rows = sql.query("SELECT kind, started_at, duration, ended_at FROM house_ads "
                              "WHERE ad_id = ? AND account_id = ?",
                              {*adId, account->id});
        if (rows.empty()) return {Reply::refuse(status::notFound), Commit::No};
        const SqlRow& ad = rows.front();
        if (ad.integer(3) != 0) return {Reply::refuse(status::conflict), Commit::No};
        if (now < ad.integer(1) + ad.integer(2)) return {Reply::refuse(status::conflict), Commit::No};
        sql.execute("UPDATE house_ads SET ended_at = ? WHERE ad_id = ?", {now, *adId});
        auto credit = creditAd(sql, *account, static_cast<AdKind>(ad.integer(0)), settings.houseAdCrystals,
                               settings, "house ad " + *adId, now);
        // As with the ad network's transaction ids: an advertisement refused stays ended.
        if (!credit) return {Reply::refuse(status::conflict), Commit::Yes};
        return {Reply::json(wire::HouseAdCredit{credit->crystals, credit->keys}), Commit::Yes};
    });
}

} // namespace endpoint
} // namespace amorelle::gameserver
