#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"
#include "server/AccountIdentity.h"
#include "server/ContentType.h"
#include "server/LocalNotifications.h"
#include "server/ProtoContentOrder.h"
#include "server/RemoteConfiguration.h"
#include "server/RequestManager.h"
#include "server/RewardEnum.h"
#include "server/RewardManager.h"
#include "server/RewardTimers.h"
#include "server/SocialLogin.h"
#include "server/UnlockedContentKeeper.h"
#include "server/Wallet.h"
#include "server/wire/WireRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

class AlertPresenter;
class BusyOverlay;
class DataKeeper;

// The account manager: logs the player in by the server identifier kept in the settings store (or
// anonymously), binds a VK or Facebook identity on request, applies the user record every log-in
// returns, and keeps the balances and the unlocked content of the novel being played. The server is
// the authority: figures changed here between log-ins are replaced by the next user record.
//
// Lives on one object with its RequestManager, as long as the game manager.
class SocialManager : public Component {
public:
    // Set in the scene.
    AlertPresenter* alerts = nullptr;
    BusyOverlay* busyOverlay = nullptr;
    VkLoginService* vkLogin = nullptr;
    FacebookLoginService* facebookLogin = nullptr;
    // The game manager's counter cache, into which the server's episode counters are merged.
    DataKeeper* dataKeeper = nullptr;

    Signal<> CoinsUpdated;
    Signal<> KeysUpdated;

    // Timed rewards. Set in the scene: the advertisement network with its units (useAdvertisements),
    // and the device's local notifications; the presenter is made from the network on first use.
    void useAdvertisements(AdNetwork& network, AdUnits units);
    AdNetwork* adNetwork() const { return adNetwork_; }
    const AdUnits& adUnits() const { return adUnits_; }
    // The timed rewards' clocks; the user record of a log-in and the rewards taken move them.
    RewardTimers& rewardTimers() { return rewardTimers_; }
    const RewardTimers& rewardTimers() const { return rewardTimers_; }
    LocalNotifications* notificationManger = nullptr;

    // The remote configuration: nothing until fetched, and nothing for the run when that failed.
    RemoteConfiguration& configuration() { return configuration_; }
    const RemoteConfiguration& configuration() const { return configuration_; }
    // Set in the scene: the game manager's report form, which answers the typed text ("" for none).
    std::function<void(std::function<void(std::string)>)> showBugReport;

    // Who the player is: the server identifier, the social identities, the new player's state.
    AccountIdentity& identity() { return identity_; }
    const AccountIdentity& identity() const { return identity_; }

    // The balances and the unlocked content.
    Wallet& wallet() { return wallet_; }
    const Wallet& wallet() const { return wallet_; }
    // The balances; setting one raises its event.
    int32_t coinsCount() const { return wallet_.coinsCount(); }
    void setCoinsCount(int32_t value) { wallet_.setCoinsCount(value); }
    int32_t keysCount() const { return wallet_.keysCount(); }
    void setKeysCount(int32_t value) { wallet_.setKeysCount(value); }
    // The prepared novel's unlocked content; none until one is prepared.
    const UnlockedContentKeeper* currentContent() const { return wallet_.currentContent(); }
    int32_t DaylyDayCount() const { return rewardTimers_.DaylyDayCount(); }

    // Account and log-in.
    std::optional<std::string> getServerUID() { return identity_.getServerUID(); }
    // Answers the identifier, or the server's short failure text (or nothing) unchanged.
    void loginWithCompletion(ServerResponse response);
    // Both answer nothing, always; the outcome is shown in an alert.
    void login_VK_WithCompletion(ServerResponse response);
    void login_FB_WithCompletion(ServerResponse response);
    void operateFBdata();
    bool isServerLogined() const { return identity_.isServerLogined(); }
    bool isLogined_FB() const;
    bool isLogined_VK() const { return identity_.isLogined_VK(); }
    bool isLogined_GC() const { return identity_.isLogined_GC(); }
    bool isNeedLoadEpisodeFirst() const { return identity_.isNeedLoadEpisodeFirst(); }
    // Applies a user record; nothing when the text is not one (then nothing changes).
    std::optional<UserClass> loginCompletedWithUser(const std::string& json, bool needRewriteUID);

    // Wallet and unlocked content.
    // Spends a key at once on the player's figures; `confirmed` hears whether the server took it (a key
    // it did not take is given back).
    void spendKey(std::function<void(bool)> confirmed = nullptr);
    void preparePayingContentForEpisode(std::string novel, ServerResponse response);
    void fakeContent();
    // The story's advertisement: none is shown, and the story is answered false at once.
    void showVideoIntersitial(std::function<void(bool)> response);
    bool isNeedPayFor(const std::string& idishnik, ContentType contentType) const;

    // Timed rewards, on server time.
    static int32_t dailyRewardForDay(int32_t day);
    void chekFreeKey();
    void keyWasChanged();
    int64_t secondsToRewardWithType(RewardEnum type) const;
    bool canGetRewardWithType(RewardEnum type);
    // Answers whether the advertisement was started; response is called once in every case.
    bool getRewardWithType(RewardEnum type, std::function<void(bool)> response);
    void CreateLocalNotification();
    RewardManager& rewards();

    // Configuration, codes, reports and the contest.
    void getConfig(std::function<void(const std::optional<ProtoConfig>&)> response);
    void sendReferal(std::string referak, ServerResponse response);
    void postReport(std::string nov, std::string ep, std::string nod, std::string rep,
                    std::function<void(bool)> response);
    void postReportOnserver(std::string obj);
    int64_t getTimeStampToKonkurs() const;
    int32_t codeForPlaskaKonkurs() const;
    bool isNeedPopapForKonkurs() const;
    void KonkursPopapViewed();
    bool openKonkursLinkFromPlashka(bool isPlashka) const;
    void ulockContent(std::string novel, std::string idishnik, std::string price, ContentType contentType,
                      ServerResponse response);
    void ulockMultiContent(std::string novel, const std::vector<ProtoContentOrder>& orders,
                           ServerResponse response);
    // The answer is not wanted, so the callback is never called.
    void saveEpisode(std::string novelID, std::string episode, ServerResponse response);
    void completeNovel(std::string novelID, ServerResponse response);

protected:
    void start() override;

private:
    RequestManager& requests();
    std::string uidForRequest();
    void loginMyServerWithCompletion();
    // The server does not know the stored identifier (a restored backup, another server): log in
    // as a new player, keep the story progress on the device, and tell the player.
    void loginAfreshForLostAccount();
    void answerLogins(const ServerAnswer& answer);
    void UserAfterLoginAndAlerts(const ServerAnswer& userJson);
    void SocialAlert();
    void continueVkLogin(std::optional<std::string> vkIdentifier, ServerResponse response);
    void continueFacebookLogin(std::optional<std::string> facebookIdentifier, ServerResponse response);
    void FBLoginHandle(const std::optional<FacebookLoginResult>& result);
    void showBusy(bool show);
    void showRewardWithType(RewardEnum type, std::function<void(bool)> response);
    void rewardShown(RewardEnum type, int32_t code, std::function<void(bool)> response);
    void okAlert(const char* titleKey, const std::string& text);
    // When the contest announcement was last closed, as the settings store keeps it.
    void loadLastViewedPopap();
    int64_t now() const;

    RequestManager* requestManager_ = nullptr;
    AdNetwork* adNetwork_ = nullptr;
    AdUnits adUnits_;
    AccountIdentity identity_;
    Wallet wallet_{CoinsUpdated, KeysUpdated};
    RewardTimers rewardTimers_;
    RemoteConfiguration configuration_;
    std::unique_ptr<RewardManager> rewardManager_;
    // The one social log-in waiting for its network's user identifier.
    std::function<void(std::optional<std::string>)> cachedAction_;
    // Callers of loginWithCompletion while a log-in is out all get its answer; only one is sent.
    std::vector<ServerResponse> waitingForLogin_;
    // A new identifier replaces the stored one that the server no longer knows.
    bool replacingLostAccount_ = false;
    Signal<>::ScopedConnection vkLoggedIn_;
    Signal<>::ScopedConnection vkLoginFailed_;
};

} // namespace amorelle
