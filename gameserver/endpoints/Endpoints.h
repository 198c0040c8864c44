#pragma once

#include "Accounts.h"
#include "EconomySettings.h"
#include "PriceBook.h"
#include "ServerClock.h"
#include "SocialVerifier.h"
#include "endpoints/Request.h"
#include "server/wire/WireEndpoints.h"
#include "storage/Database.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace amorelle::gameserver {

// Everything an endpoint reads besides its request.
struct EndpointContext {
    Database& database;
    const ServerClock& clock;
    const PriceBook& prices;
    SocialVerifier& social;
    EconomySettingsCache& settings;
    std::string adCallbackSecret; // empty: the ad network's callback is refused
};

// A request to one of the game's endpoints, read and checked: its form field "data" parsed, and
// the caller as the HTTP layer saw it.
struct EndpointCall {
    wire::Endpoint endpoint;
    RequestBody body;

    // True for a request whose answer waits on another service besides the storage (a social
    // network confirming a log-in), which must not hold up the storage's own thread.
    bool waitsOnNetwork() const;
};

// The game's endpoints by file name, each taking the text of the form field "data", and the ad
// network's signed callback. Safe to call from many threads at once.
class Endpoints {
public:
    explicit Endpoints(EndpointContext context) : context_(std::move(context)) {}

    // False for a name that is not one of ours.
    bool knows(std::string_view name) const;
    // Reads and checks a request without the storage, so that the HTTP layer does it on the
    // connection's thread: the call to run, or the refusal to answer at once.
    std::variant<EndpointCall, Reply> prepare(std::string_view name, std::string_view data,
                                              ClientRequest client) const;
    // Runs a prepared call against the storage. A JSON answer's body is made by its render().
    Reply run(const EndpointCall& call);
    // Both in one, the body made.
    Reply handle(std::string_view name, std::string_view data, const ClientRequest& client = {});
    Reply adCallback(const std::multimap<std::string, std::string>& query, const ClientRequest& client = {});

private:
    EndpointContext context_;
};

// The signature the ad network sends: HMAC-SHA256 with the shared secret over
// "ad_unit=U&reward_amount=A&transaction_id=T&user_id=I", in lower-case hexadecimal.
std::string adCallbackSignature(const std::string& secret, const std::string& adUnit,
                                const std::string& amount, const std::string& transactionId,
                                const std::string& userId);

// One function per endpoint, in the files of this folder.
namespace endpoint {
Reply config(EndpointContext& context, const RequestBody& body);
Reply login(EndpointContext& context, const RequestBody& body);
// True for a log-in with a VK or Facebook identity, whose token the network confirms.
bool namesSocialIdentity(const RequestBody& body);
Reply saveEpisode(EndpointContext& context, const RequestBody& body);
Reply endNovel(EndpointContext& context, const RequestBody& body);
Reply freeKey(EndpointContext& context, const RequestBody& body);
Reply spendKey(EndpointContext& context, const RequestBody& body);
Reply daily(EndpointContext& context, const RequestBody& body);
Reply unlockedContent(EndpointContext& context, const RequestBody& body);
Reply unlockContent(EndpointContext& context, const RequestBody& body);
Reply unlockMultiContent(EndpointContext& context, const RequestBody& body);
Reply report(EndpointContext& context, const RequestBody& body);
Reply referral(EndpointContext& context, const RequestBody& body);
Reply houseAdStart(EndpointContext& context, const RequestBody& body);
Reply houseAdEnd(EndpointContext& context, const RequestBody& body);
} // namespace endpoint

// The account identifier of a request that acts on an existing account, or nothing.
std::optional<std::string> accountUid(const RequestBody& body);

// Runs change in a transaction on the account the request names, locked: 400 for a request without
// an account identifier, 404 for one this server does not know.
Reply onLockedAccount(EndpointContext& context, const RequestBody& body,
                      const std::function<Reply(SqlSession&, Account&, int64_t now)>& change);

// True once a count has reached its limit; a limit of 0 or below is switched off.
inline bool overLimit(int64_t used, int64_t limit) {
    return limit > 0 && used >= limit;
}

// Serialises the transactions that count against one key (a client address) on PostgreSQL, whose
// transactions would otherwise each count the others' rows as missing. SQLite writes one at a time.
void lockCounted(SqlSession& sql, const std::string& key);

// The answer to a failed transaction: status 500, and the failure logged.
Reply storageFailed(const std::string& error);

// Runs one transaction for an endpoint. A refusal rolls it back, so a refused request changes
// nothing; a storage failure becomes status 500 and is logged.
Reply inTransaction(EndpointContext& context, const std::function<Reply(SqlSession&)>& body);
// The same for a body whose refusals may have to keep a change (a spent transaction id): it says
// itself whether to commit.
Reply inTransaction(EndpointContext& context,
                    const std::function<std::pair<Reply, Commit>(SqlSession&)>& body);
// The same for a body that only reads.
Reply inReadTransaction(EndpointContext& context, const std::function<Reply(SqlSession&)>& body);

} // namespace amorelle::gameserver
