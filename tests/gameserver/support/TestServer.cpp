#include "support/TestServer.h"

#include "support/PostgresCluster.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace amorelle::gameserver::testing {

TempDir::TempDir() {
    char pattern[] = "/tmp/amorelle-gs-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::unique_ptr<Database> openBackend(Backend backend, const TempDir& dir) {
    std::string location = backend == Backend::Sqlite ? "sqlite:" + (dir.path() / "test.db").string()
                                                      : PostgresCluster::shared().freshDatabase();
    auto database = openDatabase(location, 4);
    if (!database) throw std::runtime_error(database.error());
    return std::move(database.value());
}

EndpointHarness::EndpointHarness(Backend backend, bool withPrices) {
    database = openBackend(backend, dir);
    if (withPrices) {
        prices.set(3, "2", "15", 50);
        prices.set(3, "4", "3", 20);
        prices.set(3, "3", "7", 0);
        prices.set(3, "1", "paidKey", 30);
    }
    social.allow(SocialNetwork::Vk, "111", "vk-good");
    social.allow(SocialNetwork::Facebook, "222", "fb-good");
    settings = std::make_unique<EconomySettingsCache>(*database, std::chrono::milliseconds(0));
    endpoints =
        std::make_unique<Endpoints>(EndpointContext{*database, clock, prices, social, *settings, adSecret});
}

Reply EndpointHarness::call(const std::string& name, const nlohmann::json& body) {
    return endpoints->handle(name, body.dump());
}

nlohmann::json EndpointHarness::callJson(const std::string& name, const nlohmann::json& body) {
    Reply reply = call(name, body);
    EXPECT_EQ(reply.status, 200) << name << " " << body.dump() << " answered " << reply.body;
    return nlohmann::json::parse(reply.body, nullptr, false);
}

std::string EndpointHarness::newAccount() {
    return callJson("login9.php", {{"u_id", "-1"}, {"u_gc", "-1"}}).value("u_id", "");
}

nlohmann::json EndpointHarness::user(const std::string& uid) {
    return callJson("login9.php", {{"u_id", uid}, {"u_gc", "-1"}});
}

int64_t EndpointHarness::count(const std::string& sqlCountQuery) {
    int64_t value = -1;
    auto outcome = database->transact([&](SqlSession& sql) {
        value = sql.query(sqlCountQuery).at(0).integer(0);
        return Commit::No;
    });
    EXPECT_TRUE(outcome.ok());
    return value;
}

std::string EndpointHarness::snapshot() {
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
    return count("SELECT COUNT(*) FROM accounts a WHERE a.crystals <> "
                 "(SELECT COALESCE(SUM(crystals), 0) FROM ledger l WHERE l.account_id = a.id) OR a.keys <> "
                 "(SELECT COALESCE(SUM(keys), 0) FROM ledger l WHERE l.account_id = a.id)") == 0;
}

void EndpointHarness::setSetting(const std::string& name, const std::string& value) {
    auto stored = storeEconomySetting(*database, name, value);
    ASSERT_TRUE(stored.ok()) << stored.error();
}

} // namespace amorelle::gameserver::testing
