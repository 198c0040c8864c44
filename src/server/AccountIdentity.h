#pragma once

#include "server/wire/WireRecords.h"

#include <optional>
#include <string>

namespace amorelle {

// Who the player is to the server: the server identifier (kept in the settings store under "u_id"),
// the social identities bound to the account, the referral state the user record carries, and
// whether this run is a new player's whose first episode is still to start. The user record of a
// log-in replaces what the server owns; the identifier changes only by the adoption rule.
class AccountIdentity {
public:
    // The identifier known in this run; null until read or adopted.
    const std::optional<std::string>& serverUID() const { return serverUID_; }
    // The identifier, read from the settings store while none is known.
    const std::optional<std::string>& getServerUID();
    // A stored identifier that cannot log in as itself: none, empty, or the anonymous "-1".
    static bool isUsable(const std::optional<std::string>& uid) {
        return uid && !uid->empty() && *uid != "-1";
    }

    const std::optional<std::string>& gcUID() const { return gcUID_; }
    const std::optional<std::string>& vkUID() const { return vkUID_; }
    const std::optional<std::string>& fbUID() const { return fbUID_; }
    bool gcLogined() const { return gcLogined_; }
    bool vkLogined() const { return vkLogined_; }
    bool fbLogined() const { return fbLogined_; }
    bool userDataUpdated() const { return userDataUpdated_; }
    bool vassal() const { return vassal_; }
    const std::string& referId() const { return referId_; }
    bool _noviyUser() const { return noviyUser_; }
    bool episodeWasLoaded() const { return episodeWasLoaded_; }

    bool isServerLogined() const { return userDataUpdated_ && serverUID_.has_value(); }
    bool isLogined_VK() const { return vkUID_.has_value() || vkLogined_; }
    bool isLogined_GC() const { return gcUID_.has_value() || gcLogined_; }
    bool isNeedLoadEpisodeFirst() const { return noviyUser_ && !episodeWasLoaded_; }

    // The account manager starts: no identifier is known until read again.
    void forgetIdentifiers();
    // The run logs in without a usable identifier: a new player.
    void startedAsNewPlayer() { noviyUser_ = true; }
    // The menu has started a new player's first episode; it is not started again in this run.
    void firstEpisodeStarted() { episodeWasLoaded_ = true; }
    // A referral code of somebody else's was redeemed: a second one is refused.
    void referralRedeemed() { vassal_ = true; }

    // Applies what a user record says of the account. Its identifier is adopted (and stored) when the
    // record restores another account (`restoring` and `n` above 0), when no usable identifier is
    // stored, or when `replacing` a stored one the server no longer knows; never an empty one.
    void applyUser(const UserClass& user, bool restoring, bool replacing);

    // The social networks answered with the player's identity there.
    void vkLoggedIn(std::string userId);
    // The Facebook service had the player logged in already.
    void facebookLoggedIn(std::string userId);
    // A Facebook log-in succeeded; the user identifier, when the answer names one, is kept under "fbid".
    void facebookAnswered(std::optional<std::string> userId);
    // The Facebook service already knows the player from an earlier run.
    void facebookUserKnown(std::string userId) { fbUID_ = std::move(userId); }

private:
    std::optional<std::string> serverUID_;
    std::optional<std::string> gcUID_;
    std::optional<std::string> vkUID_;
    std::optional<std::string> fbUID_;
    bool gcLogined_ = false;
    bool vkLogined_ = false;
    bool fbLogined_ = false;
    bool userDataUpdated_ = false;
    bool vassal_ = false;
    std::string referId_;
    bool noviyUser_ = false;
    bool episodeWasLoaded_ = false;
};

} // namespace amorelle
