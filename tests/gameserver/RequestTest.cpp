// Hostile requests: every field of every endpoint with SQL metacharacters, oversized values and
// wrong types, and bodies that are not JSON. Each is refused, changes nothing and crashes nothing.
#include "support/TestServer.h"

#include <gtest/gtest.h>

namespace amorelle::gameserver::testing {
namespace {

using nlohmann::json;

const std::string sqlMeta = "1'; DROP TABLE accounts; --";

// A valid body for each endpoint; "UID" stands for a real account's identifier.
const std::vector<std::pair<std::string, json>> validBodies = {
    {"login9.php", {{"u_id", "UID"}, {"u_gc", "-1"}}},
    {"saveEp.php", {{"u_id", "UID"}, {"n", "3"}, {"ep", "2"}}},
    {"endNov.php", {{"u_id", "UID"}, {"n", "3"}}},
    {"upKey.php", {{"u_id", "UID"}}},
    {"spKey.php", {{"u_id", "UID"}}},
    {"daily.php", {{"u_id", "UID"}}},
    {"getUnlockedContent.php", {{"u_id", "UID"}, {"n_n", "3"}}},
    {"unlockContent.php", {{"u_id", "UID"}, {"n_n", "3"}, {"m", "2"}, {"p", "50"}, {"v", "15"}}},
    {"unlockMultiContent.php",
     {{"u_id", "UID"}, {"n_n", "3"}, {"j", json::array({{{"v", "15"}, {"p", "50"}, {"m", "2"}}})}}},
    {"report.php", {{"u_id", "UID"}, {"b_t", "text"}, {"n_n", "3"}, {"e", "2"}, {"d", "14"}, {"r", "0"}}},
    {"referal.php", {{"u_id", "UID"}, {"m", "spring_gift"}}},
    {"adStart.php", {{"u_id", "UID"}, {"t", "0"}}},
};

// Free text the server keeps or looks up as it is; metacharacters there are just characters.
bool isFreeText(const std::string& endpoint, const std::string& key) {
    return (endpoint == "report.php" && key == "b_t") || (endpoint == "referal.php" && key == "m");
}

class HostileRequest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        server = std::make_unique<EndpointHarness>(GetParam());
        uid = server->newAccount();
        // Money and a spent timer, so every valid body above would change something.
        auto outcome = server->database->transact([&](SqlSession& sql) {
            sql.execute("UPDATE accounts SET crystals = crystals + 100, keys = 0");
            sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) "
                        "SELECT id, 100, -2, 'test', 0 FROM accounts");
            sql.execute("INSERT INTO codes (code, crystals, keys, expires_at, max_uses, created_at) "
                        "VALUES ('spring_gift', 5, 0, 0, 0, 0)");
            return Commit::Yes;
        });
        ASSERT_TRUE(outcome.ok());
    }

    json withUid(json body) {
        if (body.contains("u_id")) body["u_id"] = uid;
        return body;
    }

    std::unique_ptr<EndpointHarness> server;
    std::string uid;
};

TEST_P(HostileRequest, EveryMutatedFieldIsRefusedAndChangesNothing) {
    const std::vector<std::pair<const char*, json>> mutations = {
        {"metacharacters", sqlMeta}, {"oversized", std::string(300, '7')}, {"number", 5},
        {"null", nullptr},           {"object", json::object()},           {"control", std::string("1\n2")},
    };
    for (const auto& [endpoint, valid] : validBodies) {
        for (const auto& [key, value] : valid.items()) {
            if (key == "u_gc") continue; // carried but never read
            for (const auto& [what, replacement] : mutations) {
                if (isFreeText(endpoint, key) &&
                    (what == std::string("metacharacters") || what == std::string("oversized") ||
                     what == std::string("control")))
                    continue;
                json body = withUid(valid);
                body[key] = replacement;
                std::string before = server->snapshot();
                Reply reply = server->call(endpoint, body);
                EXPECT_GE(reply.status, 400) << endpoint << " " << key << " " << what;
                EXPECT_EQ(server->snapshot(), before) << endpoint << " " << key << " " << what;
            }
            json missing = withUid(valid);
            missing.erase(key);
            std::string before = server->snapshot();
            EXPECT_GE(server->call(endpoint, missing).status, 400) << endpoint << " without " << key;
            EXPECT_EQ(server->snapshot(), before) << endpoint << " without " << key;
        }
        // The unmutated body is accepted, so the refusals above were the mutations' doing.
        EXPECT_EQ(server->call(endpoint, withUid(valid)).status, 200) << endpoint;
    }
}

TEST_P(HostileRequest, MetacharactersInFreeTextAreKeptAsText) {
    EXPECT_EQ(server->callJson("referal.php", {{"u_id", uid}, {"m", sqlMeta + "_x"}})["c"], "-3");
    EXPECT_EQ(server
                  ->call("report.php",
                         {{"u_id", uid}, {"b_t", sqlMeta}, {"n_n", "3"}, {"e", "2"}, {"d", "14"}, {"r", "0"}})
                  .status,
              200);
    int64_t stored = -1;
    auto outcome = server->database->transact([&](SqlSession& sql) {
        stored = static_cast<int64_t>(sql.query("SELECT text FROM reports").at(0).text(0) == sqlMeta);
        return Commit::No;
    });
    ASSERT_TRUE(outcome.ok());
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(server->count("SELECT COUNT(*) FROM accounts"), 1);
}

TEST_P(HostileRequest, BodiesThatAreNotAnObjectAreRefused) {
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
    std::string before = server->snapshot();
    for (const auto& [endpoint, valid] : validBodies)
        for (const std::string& body : bodies)
            EXPECT_GE(server->endpoints->handle(endpoint, body).status, 400)
                << endpoint << " " << body.substr(0, 20);
    EXPECT_EQ(server->endpoints->handle("no-such.php", "{}").status, 404);
    EXPECT_EQ(server->snapshot(), before);
}

TEST_P(HostileRequest, AnotherPlayersIdentifierCannotBeGuessedFromOnesOwn) {
    std::string other = server->newAccount();
    EXPECT_NE(uid.substr(0, 24), other.substr(0, 24)) << "identifiers must not be counters";
    EXPECT_EQ(server->call("login9.php", {{"u_id", std::string(32, '0')}, {"u_gc", "-1"}}).status, 404);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, HostileRequest, ::testing::Values(Backend::Sqlite));
INSTANTIATE_TEST_SUITE_P(Postgres, HostileRequest, ::testing::Values(Backend::Postgres));

} // namespace
} // namespace amorelle::gameserver::testing
