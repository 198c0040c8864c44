/*
 * Keeps the account's identifiers and log-in flags in memory and writes two of the identifiers to
 * the settings store. The server identifier is read from the store on first need and then served
 * from memory, so adopting a new one updates both.
 */
#include "server/AccountIdentity.h"

#include "platform/SettingsStore.h"

namespace amorelle {
namespace {

constexpr const char* uidKey = "u_id";
constexpr const char* facebookIdKey = "fbid";

} // namespace

const std::optional<std::string>& AccountIdentity::getServerUID() {
    if (!serverUID_ && SettingsStore::shared().hasKey(uidKey))
        serverUID_ = SettingsStore::shared().getString(uidKey);
    return serverUID_;
}

// Clears memory only: the stored identifier survives and getServerUID reads it back. The log-in
// flags stay as they are.
void AccountIdentity::forgetIdentifiers() {
    serverUID_.reset();
    gcUID_.reset();
    vkUID_.reset();
    fbUID_.reset();
}

void AccountIdentity::applyUser(const UserClass& user, bool restoring, bool replacing) {
    userDataUpdated_ = true;
    vassal_ = user.s;
    referId_ = user.m;
    gcLogined_ = user.g;
    vkLogined_ = user.v;
    fbLogined_ = user.f;

    // A restoring record whose n is 0 does not count as a restored account.
    const bool restoredAccount = restoring && user.n > 0;
    // An empty identifier is never adopted: it would make the next run a new player again.
    if ((restoredAccount || !isUsable(getServerUID()) || replacing) && !user.u_id.empty()) {
        serverUID_ = user.u_id;
        SettingsStore::shared().setString(uidKey, user.u_id);
        SettingsStore::shared().save();
    }
}

void AccountIdentity::vkLoggedIn(std::string userId) {
    vkLogined_ = true;
    vkUID_ = std::move(userId);
}

void AccountIdentity::facebookLoggedIn(std::string userId) {
    fbLogined_ = true;
    fbUID_ = std::move(userId);
}

void AccountIdentity::facebookAnswered(std::optional<std::string> userId) {
    fbLogined_ = true;
    // Without an identifier the log-in still counts, and any identifier known earlier stays.
    if (!userId) return;
    fbUID_ = std::move(userId);
    SettingsStore::shared().setString(facebookIdKey, *fbUID_);
    SettingsStore::shared().save();
}

} // namespace amorelle
