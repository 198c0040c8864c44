/*
 * Connects the player's account, balances, social log-ins and content unlocking to the requests of
 * RequestManager. A log-in answer first passes a length check and then loginCompletedWithUser,
 * which parses it and spreads it over the saved episodes, identity_, the balances and
 * rewardTimers_. The VK and Facebook paths obtain an identifier from the device's service first,
 * keeping the rest of the work in the shared cachedAction_ while they wait; they then send it and
 * handle the answer as a user record too.
 */
#include "server/SocialManager.h"

#include "persistence/SavedEpisodes.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "server/FlowServices.h"
#include "server/wire/WireEndpoints.h"

#include <cstdlib>
#include <stdexcept>

namespace amorelle {
namespace {

// Shorter answers to a log-in are the server's failure texts, not user records.
constexpr size_t shortestUserRecord = 6;
// The server's answer to an identifier it does not know.
constexpr long unknownAccountStatus = 404;

// An answer of 5 characters fails and one of 6 passes. Passing proves nothing about the content,
// so loginCompletedWithUser still has to parse it.
bool isUserRecordLength(const ServerAnswer& answer) {
    return answer && answer->size() >= shortestUserRecord;
}

// Makes a response one-shot: it is moved out and the original set to null before the call, so a
// second call on the same variable does nothing. The explicit null is needed because a moved-from
// std::function is left in an unspecified state.
void call(ServerResponse& response, ServerAnswer answer) {
    if (!response) return;
    ServerResponse callback = std::move(response);
    response = nullptr;
    callback(std::move(answer));
}

} // namespace

void SocialManager::start() {
    wallet_.emptied();
    identity_.forgetIdentifiers();
    // Called only for its check: a missing RequestManager throws here, at the start, instead of at
    // the first request.
    requests();
    loadLastViewedPopap();
}

RequestManager& SocialManager::requests() {
    if (!requestManager_) requestManager_ = gameObject().getComponent<RequestManager>();
    if (!requestManager_) throw std::logic_error("SocialManager needs a RequestManager on its object");
    return *requestManager_;
}

// Without an identifier the requests carry an empty text, whereas the plain log-in sends "-1" in
// that case.
std::string SocialManager::uidForRequest() {
    return getServerUID().value_or("");
}

void SocialManager::loginWithCompletion(ServerResponse response) {
    if (identity_.userDataUpdated()) {
        call(response, getServerUID());
        return;
    }
    // An empty response is queued as well, since the size of this list also tells whether a log-in
    // is under way.
    waitingForLogin_.push_back(std::move(response));
    // Only the first waiter starts a request and later ones share its answer: three calls before
    // the answer arrives make one post and three callbacks.
    if (waitingForLogin_.size() > 1) return;
    loginMyServerWithCompletion();
}

void SocialManager::loginMyServerWithCompletion() {
    const std::optional<std::string> uid = getServerUID();
    const bool anonymous = !AccountIdentity::isUsable(uid);
    if (anonymous) identity_.startedAsNewPlayer();
    startRoutine(requests().loginWithID(uid.value_or("-1"), [this, anonymous](ServerAnswer answer) {
        // answerStatus holds this answer's status only while the callback runs, so it is read
        // here. An anonymous log-in is left out because it has already sent "-1", and logging in
        // afresh would repeat the same request.
        if (!answer && !anonymous && requests().answerStatus == unknownAccountStatus) {
            loginAfreshForLostAccount();
            return;
        }
        // On success the waiters get the server identifier, not the record's JSON. Otherwise they
        // get the raw answer, which may be nothing or a failure text.
        if (isUserRecordLength(answer) && loginCompletedWithUser(*answer, false))
            answerLogins(identity_.serverUID());
        else
            answerLogins(answer);
    }));
}

void SocialManager::loginAfreshForLostAccount() {
    Log::warning("log-in: the server does not know this device's identifier; logging in as a new player");
    // The stored identifier stays until a new one has arrived: a failure now leaves the next run
    // to try again, rather than to start the first novel over as for a new player.
    startRoutine(requests().loginWithID("-1", [this](ServerAnswer answer) {
        // The flag reaches identity_.applyUser through loginCompletedWithUser and is up for that
        // one call, so that later log-ins are not treated as replacing an account.
        replacingLostAccount_ = true;
        const bool loggedIn = isUserRecordLength(answer) && loginCompletedWithUser(*answer, false);
        replacingLostAccount_ = false;
        if (!loggedIn) {
            answerLogins(answer);
            return;
        }
        if (alerts) {
            const Localization& texts = Localization::instance();
            alerts->showAlert(texts.getText("Внимание"), texts.getText("acc_lost"), false, true, nullptr);
        }
        answerLogins(identity_.serverUID());
    }));
}

void SocialManager::answerLogins(const ServerAnswer& answer) {
    // The list is emptied before the callbacks run, because one of them may call
    // loginWithCompletion again. Its entry then starts a new list, and a new request, instead of
    // changing the one being walked.
    std::vector<ServerResponse> waiting = std::move(waitingForLogin_);
    waitingForLogin_.clear();
    for (ServerResponse& response : waiting) call(response, answer);
}

std::optional<UserClass> SocialManager::loginCompletedWithUser(const std::string& json, bool needRewriteUID) {
    // With exceptions switched off, malformed text gives a discarded value, which is not an object
    // and so is caught by the check below.
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    // Anything but a JSON object (a proxy's error page, say) would zero the balances: not a record.
    if (!parsed.is_object()) {
        Log::warning("log-in: the answer is not a user record");
        return std::nullopt;
    }
    const UserClass user = parsed.get<UserClass>();

    // An empty sav leaves the local counters untouched.
    if (!user.sav.empty()) {
        if (dataKeeper)
            FillSaveDataFromJsonString(*dataKeeper, user.sav);
        else
            Log::error("log-in: no counter cache to merge the saved episodes into");
    }
    // needRewriteUID is true for the social log-ins and false for the plain one.
    identity_.applyUser(user, needRewriteUID, replacingLostAccount_);
    setCoinsCount(user.c);
    setKeysCount(user.k);

    rewardTimers_.applyUser(user);
    chekFreeKey();
    CreateLocalNotification();
    return user;
}

void SocialManager::showBusy(bool show) {
    if (busyOverlay) busyOverlay->showOrHideSimpleLoader(show);
}

void SocialManager::SocialAlert() {
    if (!alerts) return;
    const Localization& texts = Localization::instance();
    alerts->showAlert(texts.getText("Внимание"), texts.getText("soc_err"), false, true, nullptr);
}

// A missing answer, a short one and one that is not a JSON object all end in the same failure
// alert, and none of them touches the account or the balances.
void SocialManager::UserAfterLoginAndAlerts(const ServerAnswer& userJson) {
    std::optional<UserClass> user;
    if (isUserRecordLength(userJson)) user = loginCompletedWithUser(*userJson, true);
    if (!user) {
        SocialAlert();
        return;
    }
    if (!alerts) return;
    const Localization& texts = Localization::instance();
    alerts->showAlert(texts.getText("успешно"), texts.getText(user->n > 0 ? "soc_restore" : "soc_reg"), false,
                      true, nullptr);
}

// Reaches continueVkLogin by one of three ways: at once when VK is already logged in, at once with
// no identifier when there is no VK service, or from a signal after startLogin(). The overlay
// opened here is closed by continueVkLogin, so each way has to end there.
void SocialManager::login_VK_WithCompletion(ServerResponse response) {
    showBusy(true);
    if (vkLogin && vkLogin->isLoggedIn()) {
        identity_.vkLoggedIn(vkLogin->currentToken().userId);
        continueVkLogin(identity_.vkUID(), std::move(response));
        return;
    }
    cachedAction_ = [this, response = std::move(response)](std::optional<std::string> identifier) mutable {
        continueVkLogin(std::move(identifier), std::move(response));
    };
    if (!vkLogin) {
        Log::warning("VK log-in: no VK service on this device");
        std::exchange(cachedAction_, nullptr)(std::nullopt);
        return;
    }
    vkLogin->setForceWebAuthorisation(false);
    // Both signals are connected before startLogin(), since DesktopVkLogin emits before that call
    // returns.
    vkLoggedIn_ = vkLogin->LoggedIn.connect([this] {
        // Either outcome drops both connections, so the signals of a later log-in do not reach
        // these handlers.
        vkLoggedIn_ = {};
        vkLoginFailed_ = {};
        identity_.vkLoggedIn(vkLogin->currentToken().userId);
        if (cachedAction_) std::exchange(cachedAction_, nullptr)(identity_.vkUID());
    });
    vkLoginFailed_ = vkLogin->LoginFailed.connect([this] {
        vkLoggedIn_ = {};
        vkLoginFailed_ = {};
        if (cachedAction_) std::exchange(cachedAction_, nullptr)(std::nullopt);
    });
    vkLogin->startLogin();
}

void SocialManager::continueVkLogin(std::optional<std::string> vkIdentifier, ServerResponse response) {
    // An empty identifier counts as a failed log-in just as a missing one does, and nothing is
    // sent to the server.
    if (!vkIdentifier || vkIdentifier->empty()) {
        SocialAlert();
        call(response, std::nullopt);
        showBusy(false);
        return;
    }
    const std::string token = vkLogin ? vkLogin->currentToken().accessToken : "";
    startRoutine(requests().loginWith_VK(uidForRequest(), *vkIdentifier, token,
                                         [this, response = std::move(response)](ServerAnswer answer) mutable {
                                             showBusy(false);
                                             UserAfterLoginAndAlerts(answer);
                                             // The response gets nothing even after a success: it
                                             // only tells the caller that the attempt is over. The
                                             // result itself is shown by the alert and kept in
                                             // identity_ and the balances.
                                             call(response, std::nullopt);
                                         }));
}

// Either source is enough, so this can be true on a device without a Facebook service.
bool SocialManager::isLogined_FB() const {
    return (facebookLogin && facebookLogin->isLoggedIn()) || identity_.fbLogined();
}

// Follows the same three ways as the VK log-in, except that the service answers through a handler
// instead of two signals.
void SocialManager::login_FB_WithCompletion(ServerResponse response) {
    showBusy(true);
    if (facebookLogin && facebookLogin->isLoggedIn()) {
        identity_.facebookLoggedIn(facebookLogin->currentUser().userId);
        continueFacebookLogin(identity_.fbUID(), std::move(response));
        return;
    }
    cachedAction_ = [this, response = std::move(response)](std::optional<std::string> identifier) mutable {
        continueFacebookLogin(std::move(identifier), std::move(response));
    };
    if (!facebookLogin) {
        Log::warning("Facebook log-in: no Facebook service on this device");
        std::exchange(cachedAction_, nullptr)(std::nullopt);
        return;
    }
    // The handler captures a bare this and may run later, hence the tie to lifetime().
    facebookLogin->logInWithReadPermissions(
        {"public_profile"},
        guarded(lifetime(), [this](std::optional<FacebookLoginResult> result) { FBLoginHandle(result); }));
}

// An absent result, an error, a cancellation or an empty raw result leaves the identifier unset.
// The cached action still runs then, because continueFacebookLogin is what shows the alert,
// answers the caller and closes the overlay.
void SocialManager::FBLoginHandle(const std::optional<FacebookLoginResult>& result) {
    std::optional<std::string> identifier;
    if (result && result->error.empty() && !result->cancelled && !result->rawResult.empty()) {
        std::optional<std::string> userId;
        if (result->resultDictionary) {
            const auto found = result->resultDictionary->find("user_id");
            // identity_ is told three cases apart: no dictionary gives no value, a dictionary
            // without "user_id" gives an empty text, and otherwise the identifier itself is
            // passed.
            userId = found != result->resultDictionary->end() ? found->second : std::string();
        }
        identity_.facebookAnswered(std::move(userId));
        identifier = identity_.fbUID();
    }
    if (cachedAction_) std::exchange(cachedAction_, nullptr)(identifier);
}

void SocialManager::continueFacebookLogin(std::optional<std::string> facebookIdentifier,
                                          ServerResponse response) {
    if (!facebookIdentifier || facebookIdentifier->empty()) {
        SocialAlert();
        call(response, std::nullopt);
        showBusy(false);
        return;
    }
    // The token is read from the service at this point, since the cached action carries only the
    // identifier.
    const std::string token = facebookLogin ? facebookLogin->currentUser().accessToken : "";
    startRoutine(requests().loginFB(uidForRequest(), *facebookIdentifier, token,
                                    [this, response = std::move(response)](ServerAnswer answer) mutable {
                                        showBusy(false);
                                        UserAfterLoginAndAlerts(answer);
                                        call(response, std::nullopt);
                                    }));
}

// Updates identity_ from a live Facebook session without sending a request; without such a session
// it changes nothing.
void SocialManager::operateFBdata() {
    if (facebookLogin && facebookLogin->isLoggedIn())
        identity_.facebookUserKnown(facebookLogin->currentUser().userId);
}

// Takes the key off at once and puts it back if no answer comes: 3 keys become 2, then 3 again.
// The count is read anew in the callback, so a key gained in the meantime is kept. Any answer,
// even an empty text, counts as the key being taken.
void SocialManager::spendKey(std::function<void(bool)> confirmed) {
    setKeysCount(keysCount() - 1);
    keyWasChanged();
    startRoutine(
        requests().spendKey(uidForRequest(), [this, confirmed = std::move(confirmed)](ServerAnswer got) {
            // A key the server did not take is the player's again: the next log-in would give it back anyway,
            // and the episode it was for must not open on it.
            if (!got) setKeysCount(keysCount() + 1);
            if (confirmed) confirmed(got.has_value());
        }));
}

void SocialManager::preparePayingContentForEpisode(std::string novel, ServerResponse response) {
    startRoutine(requests().getContent(std::move(novel), uidForRequest(),
                                       [this, response = std::move(response)](ServerAnswer answer) mutable {
                                           // The wallet is updated before the caller is answered,
                                           // so a callback that asks isNeedPayFor sees the new
                                           // content. It is also told when the answer is missing.
                                           wallet_.contentArrived(answer);
                                           call(response, std::move(answer));
                                       }));
}

void SocialManager::fakeContent() {
    wallet_.contentWithoutServer();
}

void SocialManager::showVideoIntersitial(std::function<void(bool)> response) {
    response(false);
}

bool SocialManager::isNeedPayFor(const std::string& idishnik, ContentType contentType) const {
    return wallet_.isNeedPayFor(idishnik, contentType);
}

void SocialManager::ulockContent(std::string novel, std::string idishnik, std::string price,
                                 ContentType contentType, ServerResponse response) {
    std::string key = ProtoContentOrder::getKeyForContentType(contentType);
    // Marked before the request goes out, without waiting for the server, and nothing here takes
    // it back on a failure. It also has to come before idishnik is moved into the request below.
    wallet_.unlocked(idishnik, contentType);
    startRoutine(requests().unlockContent(std::move(novel), uidForRequest(), std::move(key),
                                          std::move(idishnik), std::move(price), std::move(response)));
}

void SocialManager::ulockMultiContent(std::string novel, const std::vector<ProtoContentOrder>& orders,
                                      ServerResponse response) {
    // ordered_json keeps the order of insertion, "v", "p", "m"; plain nlohmann::json would sort
    // the keys by name. With no orders an empty array is still posted.
    nlohmann::ordered_json items = nlohmann::ordered_json::array();
    for (const ProtoContentOrder& order : orders) {
        wallet_.unlocked(order.idishnik, order.contentType);
        nlohmann::ordered_json item = nlohmann::ordered_json::object();
        item[wire::key::item] = order.idishnik;
        item[wire::key::price] = order.price;
        item[wire::key::contentKind] = order.getContentKey();
        items.push_back(std::move(item));
    }
    startRoutine(
        requests().unlockContent(std::move(novel), uidForRequest(), std::move(items), std::move(response)));
}

// The response parameter is unnamed and never called, so a caller must not wait for it.
void SocialManager::saveEpisode(std::string novelID, std::string episode, ServerResponse) {
    startRoutine(requests().saveEpisode(uidForRequest(), std::move(novelID), std::move(episode), nullptr));
}

void SocialManager::completeNovel(std::string novelID, ServerResponse response) {
    // Built before novelID is moved into the request; a novel "abc" is remembered under
    // "abc_comp".
    const std::string flag = novelID + "_comp";
    if (SettingsStore::shared().getInt(flag) != 0) {
        // A novel already reported is answered with nothing, which the caller cannot tell from a
        // failed request.
        call(response, std::nullopt);
        return;
    }
    startRoutine(
        requests().completeNovel(uidForRequest(), std::move(novelID),
                                 [flag, response = std::move(response)](ServerAnswer answer) mutable {
                                     // Marked whatever the answer: the novel is not reported twice.
                                     SettingsStore::shared().setInt(flag, 1);
                                     // The flag is written only once the callback runs, so a game
                                     // closed before that reports the novel again on the next
                                     // call.
                                     SettingsStore::shared().save();
                                     call(response, std::move(answer));
                                 }));
}

} // namespace amorelle
