// Hostile requests: every field of every endpoint with SQL metacharacters, oversized values and
// wrong types, and bodies that are not JSON. Each is refused, changes nothing and crashes nothing.
#include "server/wire/WireEndpoints.h"
#include "support/TestServer.h"

#include <algorithm>
#include <set>

#include <gtest/gtest.h>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;

// Placed unescaped between single quotes in a statement, this would close the literal, end the
// statement and comment out the rest. The leading 1 also tempts a number reader that stops at the
// first character that is not a digit.
const std::string sqlMeta = "1'; DROP TABLE accounts; --";

using wire::Endpoint;
namespace key = wire::key;

// A valid body for each endpoint; "UID" stands for a real account's identifier and "ADID" for a
// house advertisement it started that has run its time.
const std::vector<std::pair<Endpoint, json>> validBodies = {
    {Endpoint::config, json::object()},
    {Endpoint::login, {{key::uid, "UID"}, {key::gameCenter, "-1"}}},
    {Endpoint::saveEpisode, {{key::uid, "UID"}, {key::novel, "3"}, {key::episode, "2"}}},
    {Endpoint::endNovel, {{key::uid, "UID"}, {key::novel, "3"}}},
    {Endpoint::freeKey, {{key::uid, "UID"}}},
    {Endpoint::spendKey, {{key::uid, "UID"}}},
    {Endpoint::daily, {{key::uid, "UID"}}},
    {Endpoint::unlockedContent, {{key::uid, "UID"}, {key::novelNumber, "3"}}},
    {Endpoint::unlockContent,
     {{key::uid, "UID"},
      {key::novelNumber, "3"},
      {key::contentKind, "2"},
      {key::price, "50"},
      {key::item, "15"}}},
    {Endpoint::unlockMultiContent,
     {{key::uid, "UID"},
      {key::novelNumber, "3"},
      {key::items, json::array({{{key::item, "15"}, {key::price, "50"}, {key::contentKind, "2"}}})}}},
    {Endpoint::report,
     {{key::uid, "UID"},
      {key::bugText, "text"},
      {key::novelNumber, "3"},
      {key::reportEpisode, "2"},
      {key::reportNode, "14"},
      {key::reportReplica, "0"}}},
    {Endpoint::referral, {{key::uid, "UID"}, {key::code, "spring_gift"}}},
    {Endpoint::houseAdStart, {{key::uid, "UID"}, {key::adKind, "0"}}},
    {Endpoint::houseAdEnd, {{key::uid, "UID"}, {key::adId, "ADID"}}},
};

// Free text the server keeps or looks up as it is; metacharacters there are just characters.
bool isFreeText(Endpoint endpoint, const std::string& field) {
    // The mutation test skips its three text mutations for these two fields, but still sends them
    // a number, a null and an object, which are not text at all.
    return (endpoint == Endpoint::report && field == key::bugText) ||
           (endpoint == Endpoint::referral && field == key::code);
}

// The same name is what handle() takes to pick an endpoint and what labels a failure message.
std::string nameOf(Endpoint endpoint) {
    return std::string(wire::fileOf(endpoint));
}

// Every endpoint of the contract has its case above, with exactly the fields the contract names:
// an endpoint added without one fails here instead of going untried.
TEST(HostileRequestCases, CoverEveryEndpointAndEveryField) {
    // The loop runs over the contract, not over the cases, so an endpoint with no case is noticed.
    for (const wire::EndpointContract& contract : wire::endpoints) {
        auto found = std::find_if(validBodies.begin(), validBodies.end(),
                                  [&](const auto& entry) { return entry.first == contract.endpoint; });
        // This has to be an ASSERT, because found is dereferenced just below.
        ASSERT_NE(found, validBodies.end()) << contract.file << " has no hostile-body case";
        // Both sides are sets, so the order in which fields are listed does not matter, only which
        // ones there are.
        std::set<std::string> expected(contract.fields.begin(), contract.fields.end());
        std::set<std::string> given;
        for (const auto& [field, value] : found->second.items()) given.insert(field);
        EXPECT_EQ(given, expected) << contract.file;
    }
    // find_if stops at the first entry for an endpoint, so a second one would go uncompared above;
    // equal counts rule that out.
    EXPECT_EQ(validBodies.size(), wire::endpoints.size());
}

// Gives every test a new harness on the chosen engine, with one account that has crystals to
// spend, no keys, a code to redeem and a finished house advertisement. The account must exist
// before the statements in SetUp, since they take their rows from the accounts table.
class HostileRequest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        server = std::make_unique<EndpointHarness>(GetParam());
        uid = server->newAccount();
        // Money and a spent timer, so every valid body above would change something.
        auto outcome = server->database->transact([&](SqlSession& sql) {
            // Balances are changed by hand here, so a ledger row for the change goes in within the
            // same transaction.
            sql.execute("UPDATE accounts SET crystals = crystals + 100, keys = 0");
            sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) "
                        "SELECT id, 100, -2, 'test', 0 FROM accounts");
            sql.execute("INSERT INTO codes (code, crystals, keys, expires_at, max_uses, created_at) "
                        "VALUES ('spring_gift', 5, 0, 0, 0, 0)");
            return Commit::Yes;
        });
        ASSERT_TRUE(outcome.ok());
        json started = server->callJson(Endpoint::houseAdStart, {{key::uid, uid}, {key::adKind, "0"}});
        ASSERT_TRUE(started.contains(key::adId)) << started.dump();
        adId = started[key::adId];
        // The reply's own duration moves the harness's clock, so the advertisement has run its
        // time without any real waiting.
        server->clock.advance(started["d"].get<int64_t>());
    }

    // The placeholders of a valid body filled in.
    json withUid(json body) {
        // The body is taken by value, so the shared table keeps its placeholders for the next test
        // and engine.
        if (body.contains(key::uid)) body[key::uid] = uid;
        if (body.contains(key::adId)) body[key::adId] = adId;
        return body;
    }

    std::unique_ptr<EndpointHarness> server;
    std::string uid;
    std::string adId;
};

// Takes each valid body, spoils one field at a time and compares snapshots of the storage around
// each request. An ordinary field gets seven requests: six mutations and one with the field
// missing; a free-text field gets four. The config body has no fields, so only its valid call at
// the end is made.
TEST_P(HostileRequest, EveryMutatedFieldIsRefusedAndChangesNothing) {
    // The 300 sevens are all digits, so only their length or range can refuse them; a 64-bit
    // integer holds at most 19 digits. The number 5 is refused for its JSON type, as the
    // contract's values travel as text.
    const std::vector<std::pair<const char*, json>> mutations = {
        {"metacharacters", sqlMeta}, {"oversized", std::string(300, '7')}, {"number", 5},
        {"null", nullptr},           {"object", json::object()},           {"control", std::string("1\n2")},
    };
    for (const auto& [endpoint, valid] : validBodies) {
        for (const auto& [field, value] : valid.items()) {
            if (field == key::gameCenter) continue; // carried but never read
            for (const auto& [what, replacement] : mutations) {
                // The name of the mutation is a const char*, so it is compared through
                // std::string; a plain == between two pointers would compare addresses, not
                // letters.
                if (isFreeText(endpoint, field) &&
                    (what == std::string("metacharacters") || what == std::string("oversized") ||
                     what == std::string("control")))
                    continue;
                // Placeholders are filled in before the mutation; the other way round, withUid
                // would put the real identifier back over the spoiled one.
                json body = withUid(valid);
                body[field] = replacement;
                // Taken anew for every request, because the valid call that ends each endpoint's
                // round may change the storage the next endpoint starts from.
                std::string before = server->snapshot();
                Reply reply = server->call(endpoint, body);
                EXPECT_GE(reply.status, 400) << nameOf(endpoint) << " " << field << " " << what;
                EXPECT_EQ(server->snapshot(), before) << nameOf(endpoint) << " " << field << " " << what;
            }
            json missing = withUid(valid);
            missing.erase(field);
            std::string before = server->snapshot();
            EXPECT_GE(server->call(endpoint, missing).status, 400)
                << nameOf(endpoint) << " without " << field;
            EXPECT_EQ(server->snapshot(), before) << nameOf(endpoint) << " without " << field;
        }
        // The unmutated body is accepted, so the refusals above were the mutations' doing.
        EXPECT_EQ(server->call(endpoint, withUid(valid)).status, 200) << nameOf(endpoint);
    }
}

TEST_P(HostileRequest, MetacharactersInFreeTextAreKeptAsText) {
    // SetUp adds only spring_gift, so this text matches no code. The refusal arrives in the
    // answer's field c, within a reply that still parses as JSON.
    EXPECT_EQ(server->callJson(Endpoint::referral, {{key::uid, uid}, {key::code, sqlMeta + "_x"}})["c"],
              "-3");
    EXPECT_EQ(server
                  ->call(Endpoint::report, {{key::uid, uid},
                                            {key::bugText, sqlMeta},
                                            {key::novelNumber, "3"},
                                            {key::reportEpisode, "2"},
                                            {key::reportNode, "14"},
                                            {key::reportReplica, "0"}})
                  .status,
              200);
    // Starts at -1, which is neither outcome of the comparison, so a 1 can only come from the
    // query having run and matched.
    int64_t stored = -1;
    auto outcome = server->database->transact([&](SqlSession& sql) {
        stored = static_cast<int64_t>(sql.query("SELECT text FROM reports").at(0).text(0) == sqlMeta);
        return Commit::No;
    });
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(stored, 1);
    // Had the DROP TABLE in the text been executed, this count could not find the one account
    // SetUp made.
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM accounts"), 1);
}

TEST_P(HostileRequest, BodiesThatAreNotAnObjectAreRefused) {
    // These cover an empty body, cut-off JSON, valid JSON of other kinds, a stray closing brace
    // and 9000 nested arrays, which would strain a parser that recurses. The last is a well-formed
    // object, so it has to be refused for its oversized value.
    const std::string bodies[] = {"",
                                  "{",
                                  "[]",
                                  "\"u_id\"",
                                  "{\"u_id\":",
                                  "{\"u_id\":\"-1\"}}",
                                  "null",
                                  "42",
                                  std::string(9000, '['),
                                  "{\"u_id\":\"" + std::string(9000, 'a') + "\"}"};
    // One snapshot serves the whole loop, since no request in it may change anything.
    std::string before = server->snapshot();
    for (const auto& [endpoint, valid] : validBodies) {
        if (wire::contractOf(endpoint).fields.empty()) continue; // reads nothing of its body
        // The raw text goes straight to handle(), because call() takes a json value and could not
        // carry broken JSON.
        for (const std::string& body : bodies)
            EXPECT_GE(server->endpoints->handle(nameOf(endpoint), body).status, 400)
                << nameOf(endpoint) << " " << body.substr(0, 20);
    }
    EXPECT_EQ(server->endpoints->handle("no-such.php", "{}").status, 404);
    EXPECT_EQ(server->snapshot(), before);
}

TEST_P(HostileRequest, AnotherPlayersIdentifierCannotBeGuessedFromOnesOwn) {
    std::string other = server->newAccount();
    // Padded counters such as 00...01 and 00...02 would agree in their first 24 characters and
    // differ only at the end.
    EXPECT_NE(uid.substr(0, 24), other.substr(0, 24)) << "identifiers must not be counters";
    EXPECT_EQ(
        server->call(Endpoint::login, {{key::uid, std::string(32, '0')}, {key::gameCenter, "-1"}}).status,
        404);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, HostileRequest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, HostileRequest, ::testing::Values(Backend::Postgres));

} // namespace
} // namespace amorelle::gameserver::testing
