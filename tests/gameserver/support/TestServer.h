#pragma once

#include "EconomySettings.h"
#include "PriceBook.h"
#include "ServerClock.h"
#include "SocialVerifier.h"
#include "endpoints/Endpoints.h"
#include "storage/Database.h"

#include "server/wire/WireEndpoints.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

namespace amorelle::gameserver::testing {

// A folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

enum class Backend { Sqlite, Postgres };
inline void PrintTo(Backend backend, std::ostream* out) {
    *out << (backend == Backend::Sqlite ? "sqlite" : "postgresql");
}

// A fresh, migrated database of the given kind.
std::unique_ptr<Database> openBackend(Backend backend, const TempDir& dir);

inline constexpr int64_t startTime = 1'800'000'000;
inline constexpr char adSecret[] = "test-shared-secret";

// The endpoints over a real database, with a hand-set clock, a small price book (novel 3:
// clothes 15 for 50, hair 3 for 20, accessory 7 free, choice "paidKey" for 30) and a social
// verifier that knows VK user "111" with token "vk-good" and Facebook user "222" with "fb-good".
class EndpointHarness {
public:
    explicit EndpointHarness(Backend backend, bool withPrices = true);

    // From a player's own address unless told otherwise.
    Reply call(wire::Endpoint endpoint, const nlohmann::json& body,
               const ClientRequest& client = {"198.51.100.20", {}});
    nlohmann::json callJson(wire::Endpoint endpoint, const nlohmann::json& body);
    // A new account by anonymous log-in; answers its identifier.
    std::string newAccount();
    // A new account that has finished the first episode of novel 3.
    std::string newPlayer();
    // Gives the account keys and spends them through the endpoint, as the game does to open
    // episodes after the first.
    void openEpisodesWithKeys(const std::string& uid, int64_t keys);
    nlohmann::json user(const std::string& uid);
    int64_t count(const std::string& sqlCountQuery);
    // Every table's rows as text: equal before and after means nothing changed.
    std::string snapshot();
    // Each account's balances equal the sums of its ledger.
    bool ledgerMatchesBalances();
    void setSetting(const std::string& name, const std::string& value);

    TempDir dir;
    ManualServerClock clock{startTime};
    PriceBook prices;
    FixedSocialVerifier social;
    std::unique_ptr<Database> database;
    std::unique_ptr<EconomySettingsCache> settings;
    std::unique_ptr<Endpoints> endpoints;
};

} // namespace amorelle::gameserver::testing
