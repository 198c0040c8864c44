#pragma once

#include "EconomySettings.h"
#include "GameRules.h"
#include "SocialVerifier.h"
#include "server/wire/WireRecords.h"
#include "storage/Database.h"

#include <optional>
#include <string>

namespace amorelle::gameserver {

struct Account {
    int64_t id = 0;
    std::string uid;
    std::string referralCode;
    int64_t crystals = 0;
    int64_t keys = 0;
    int64_t lastKeyAt = 0;
    rules::AdWindow crystalAds;
    rules::AdWindow keyAds;
    int64_t dailyCount = 0;
    int64_t lastDailyAt = 0;
    bool referred = false;
    bool vkBound = false;
    bool fbBound = false;
};

// Every read-modify-write of an account first takes the account's row lock (PostgreSQL); SQLite
// runs one write transaction at a time, so it needs none.
std::optional<Account> lockAccountByUid(SqlSession& sql, const std::string& uid);
std::optional<Account> lockAccountById(SqlSession& sql, int64_t id);
std::optional<Account> lockAccountBySocial(SqlSession& sql, SocialNetwork network,
                                           const std::string& socialId);
// Without a lock, for reading only.
std::optional<Account> findAccountByUid(SqlSession& sql, const std::string& uid);
std::optional<int64_t> accountIdByUid(SqlSession& sql, const std::string& uid);
std::optional<int64_t> accountIdByReferralCode(SqlSession& sql, const std::string& code);

// A new account with an unguessable identifier, its own referral code and the starting balances,
// which enter the ledger like every other change. Nothing when the client address has made as
// many accounts within the hour as the settings allow.
std::optional<Account> createAccount(SqlSession& sql, const EconomySettings& settings,
                                     const std::string& clientAddress, int64_t now);

// The ledger's reason for a key spent on an episode; saving the episode's counter counts these.
inline constexpr const char* keySpentReason = "key spent";

// Adds to the balances and writes the ledger line; false (and nothing changed) when a balance
// would fall below zero.
bool changeBalance(SqlSession& sql, Account& account, int64_t crystals, int64_t keys,
                   const std::string& reason, int64_t now);

// Writes the account's timers and counters back (balances change only through changeBalance).
void saveTimers(SqlSession& sql, const Account& account);

void bindSocial(SqlSession& sql, Account& account, SocialNetwork network, const std::string& socialId);

// The account's episode counters as the user record carries them: "novel:episode,...".
std::string episodeCounters(SqlSession& sql, int64_t accountId);

// The user record; the episode counters ride along only when given (an account restored onto a
// device), because the game rewrites the progress of every novel they list. It reads no storage,
// so callers build it after their transaction.
UserClass userRecord(const Account& account, int n, std::string episodes = {});

// Random lower-case hexadecimal text of the given number of bytes, from the system's secure source.
std::string randomToken(size_t bytes);

} // namespace amorelle::gameserver
