/*
 * Sets up the game's endpoints inside the test process, over a real SQLite or PostgreSQL database,
 * and gives tests short ways to call them and to look at what they stored. A call goes in as an
 * endpoint's file name and JSON text and comes back as a status and body. Counts, snapshots and
 * the ledger check skip the endpoints and query the same database in transactions that do not
 * commit. The constructor opens the database first, because the settings cache and the endpoints
 * are built from it.
 */
#include "support/TestServer.h"

#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace amorelle::gameserver::testing {

TempDir::TempDir() {
    // mkdtemp overwrites the six X's in place, so this must be a writable array, and path_ can be
    // taken from it only after the call.
    char pattern[] = "/tmp/amorelle-gs-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::unique_ptr<Database> openBackend(Backend backend, const TempDir& dir) {
    // The SQLite file lives inside dir, so dir must outlast the database. The harness ensures this
    // by declaring dir before database: members are destroyed in reverse order.
    std::string location = backend == Backend::Sqlite ? "sqlite:" + (dir.path() / "test.db").string()
                                                      : PostgresCluster::shared().freshDatabase();
    auto database = openDatabase(location, 4);
    if (!database) throw std::runtime_error(database.error());
    return std::move(database.value());
}

EndpointHarness::EndpointHarness(Backend backend, bool withPrices) {
    database = openBackend(backend, dir);
    if (withPrices) {
        // The second argument is the kind of item: "2" clothes, "4" hair, "3" accessory, "1" a
        // paid choice.
        prices.set(3, "2", "15", 50);
        prices.set(3, "4", "3", 20);
        prices.set(3, "3", "7", 0);
        prices.set(3, "1", "paidKey", 30);
    }
    social.allow(SocialNetwork::Vk, "111", "vk-good");
    social.allow(SocialNetwork::Facebook, "222", "fb-good");
    // The per-second limit of the paying endpoints would refuse most of a test's calls, which all
    // come at one moment of the hand-set clock; the tests of the limits switch it on.
    setSetting("limit.paying_per_second", "0");
    settings = std::make_unique<EconomySettingsCache>(*database, std::chrono::milliseconds(0));
    endpoints =
        std::make_unique<Endpoints>(EndpointContext{*database, clock, prices, social, *settings, adSecret});
}

Reply EndpointHarness::call(wire::Endpoint endpoint, const nlohmann::json& body,
                            const ClientRequest& client) {
    return endpoints->handle(wire::fileOf(endpoint), body.dump(), client);
}

nlohmann::json EndpointHarness::callJson(wire::Endpoint endpoint, const nlohmann::json& body) {
    Reply reply = call(endpoint, body);
    // EXPECT rather than ASSERT, since a method that returns a value cannot use ASSERT. The last
    // argument of parse turns exceptions off, so a body that is not JSON gives a discarded value.
    EXPECT_EQ(reply.status, 200) << wire::fileOf(endpoint) << " " << body.dump() << " answered "
                                 << reply.body;
    return nlohmann::json::parse(reply.body, nullptr, false);
}

std::string EndpointHarness::newAccount() {
    return callJson(wire::Endpoint::login, {{wire::key::uid, "-1"}, {wire::key::gameCenter, "-1"}})
        .value("u_id", "");
}

std::string EndpointHarness::newPlayer() {
    std::string uid = newAccount();
    // The episode saved is the one to play next, so "2" means that the first is finished.
    callJson(wire::Endpoint::saveEpisode, {{wire::key::uid, uid}, {"n", "3"}, {"ep", "2"}});
    return uid;
}

void EndpointHarness::openEpisodesWithKeys(const std::string& uid, int64_t keys) {
    // Balance and ledger row change in one transaction, which keeps ledgerMatchesBalances() true.
    // With keys = 2 both gain 2, then two calls to spendKey follow.
    auto outcome = database->transact([&](SqlSession& sql) {
        sql.execute("UPDATE accounts SET keys = keys + ? WHERE uid = ?", {keys, uid});
        sql.execute("INSERT INTO ledger (account_id, crystals, keys, reason, at) "
                    "SELECT id, 0, ?, 'test', 0 FROM accounts WHERE uid = ?",
                    {keys, uid});
        return Commit::Yes;
    });
    ASSERT_TRUE(outcome.ok());
    for (int64_t i = 0; i < keys; ++i)
        ASSERT_EQ(call(wire::Endpoint::spendKey, {{wire::key::uid, uid}}).status, 200);
}

nlohmann::json EndpointHarness::user(const std::string& uid) {
    return callJson(wire::Endpoint::login, {{wire::key::uid, uid}, {wire::key::gameCenter, "-1"}});
}

int64_t EndpointHarness::count(const std::string& sqlCountQuery) {
    // Stays -1 if the query never ran, which no real COUNT can answer.
    int64_t value = -1;
    auto outcome = database->transact([&](SqlSession& sql) {
        value = sql.query(sqlCountQuery).at(0).integer(0);
        return Commit::No;
    });
    EXPECT_TRUE(outcome.ok());
    return value;
}

std::string EndpointHarness::snapshot() {
    // A table missing from this list is not compared. The rows are sorted by their first two
    // columns, because SQL promises no order without it.
    static const char* tables[] = {"accounts", "ledger",   "episodes",   "completions",
                                   "unlocks",  "codes",    "code_uses",  "referrals",
                                   "reports",  "settings", "ad_rewards", "house_ads"};
    std::string text;
    auto outcome = database->transact([&](SqlSession& sql) {
        for (const char* table : tables) {
            text += std::string("# ") + table + "\n";
            for (const SqlRow& row : sql.query(std::string("SELECT * FROM ") + table + " ORDER BY 1, 2")) {
                for (size_t column = 0; column < row.size(); ++column)
                    text += (row.isNull(column) ? "null" : row.text(column)) + "|";
                text += "\n";
            }
        }
        return Commit::No;
    });
    EXPECT_TRUE(outcome.ok());
    return text;
}

bool EndpointHarness::ledgerMatchesBalances() {
    // Counts the accounts that disagree with their ledger. SUM over no rows is NULL, and comparing
    // with NULL is never true, so without COALESCE an account with a balance but no ledger rows
    // would go unnoticed.
    return count("SELECT COUNT(*) FROM accounts a WHERE a.crystals <> "
                 "(SELECT COALESCE(SUM(crystals), 0) FROM ledger l WHERE l.account_id = a.id) OR a.keys <> "
                 "(SELECT COALESCE(SUM(keys), 0) FROM ledger l WHERE l.account_id = a.id)") == 0;
}

void EndpointHarness::setSetting(const std::string& name, const std::string& value) {
    auto stored = storeEconomySetting(*database, name, value);
    // ASSERT returns from the enclosing function, so this must stay void; the constructor could
    // not use ASSERT directly.
    ASSERT_TRUE(stored.ok()) << stored.error();
}

} // namespace amorelle::gameserver::testing
