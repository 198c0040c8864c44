#pragma once

#include "server/wire/WireRecords.h"
#include "storage/Database.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace amorelle::gameserver {

// The operator's figures: starting balances, code rewards, advertisement limits and the published
// configuration. They live in the database (so every server process on one PostgreSQL agrees)
// and are changed with "amorelle-server admin config set".
struct EconomySettings {
    int64_t startCrystals = 10;
    int64_t startKeys = 2;
    int64_t referralCrystals = 40; // for the player who types a friend's code
    int64_t referrerCrystals = 40; // for the friend
    int64_t adMaxCrystals = 10;    // the most one advertisement may credit
    std::string adUnitCrystals = "crystals";
    std::string adUnitKeys = "keys";
    std::string adUnitEpisodeEnded = "episode";
    int64_t houseAdCrystals = 2;
    int64_t houseAdSeconds = 15;
    int64_t reportMaxBytes = 4000;
    // Abuse limits; 0 switches one off. Each refusal is status 429 and changes nothing.
    int64_t accountsPerAddressHour = 20; // new accounts from one client address in an hour
    int64_t reportsPerDay = 20;          // reports of one account (or one address, anonymous) a day
    int64_t reportBytesPerDay = 40000;   // and the total size of their texts
    int64_t referralsPerDay = 10;        // referral credits of one code owner a day
    int64_t referralsTotal = 100;        // and in all
    int64_t payingPerSecond = 5;         // requests of one account a second on the paying endpoints
    // Addresses of the TLS proxies, comma-separated, whose X-Forwarded-For is believed.
    std::string trustedProxies;
    ProtoConfig config{"1.0.0", false, 0, "", "", 3, 5};

    // Every name the admin command accepts, with its current value as text.
    std::map<std::string, std::string> asTexts() const;
    // Sets one value from text; an unknown name or a number that does not parse is an error.
    Result<void> setFromText(const std::string& name, const std::string& value);
};

Result<EconomySettings> loadEconomySettings(SqlSession& sql);
Result<void> storeEconomySetting(Database& database, const std::string& name, const std::string& value);

// Reads the settings from the database at most once per refresh period.
class EconomySettingsCache {
public:
    EconomySettingsCache(Database& database, std::chrono::milliseconds refresh)
        : database_(database), refresh_(refresh) {}
    EconomySettings current();

private:
    Database& database_;
    std::chrono::milliseconds refresh_;
    std::mutex mutex_;
    std::optional<EconomySettings> cached_;
    std::chrono::steady_clock::time_point loadedAt_;
};

} // namespace amorelle::gameserver
