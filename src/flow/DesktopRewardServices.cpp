/*
 * Connects the account manager to advertisements, notifications, the sound switch and the report
 * form when the game starts. Due notifications are handled first because they need no account; the
 * rest is skipped when there is no account manager with a request layer.
 */
#include "flow/DesktopRewardServices.h"

#include "flow/AlertManager.h"
#include "flow/MyGameManager.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "server/SocialManager.h"
#include "story/AudioManager.h"

namespace amorelle {

void DesktopRewardServices::start() {
    notifications_ = std::make_unique<FileLocalNotifications>(engine().wallClock());
    // The latest of the notifications that came due while the game was closed greets the player.
    for (const FileLocalNotifications::Notification& due : notifications_->takeDue()) {
        Log::info("notification: " + due.title + ": " + due.text);
        if (AlertManager::instance)
            AlertManager::instance->showAlert(due.title, due.text, false, true, nullptr);
    }

    SocialManager* social = MyGameManager::account();
    RequestManager* requests = social ? social->gameObject().getComponent<RequestManager>() : nullptr;
    if (!requests) {
        Log::warning("rewards: no account manager with a request layer to serve");
        return;
    }
    // Kept in a member because the account manager is handed a reference to it, so it has to exist
    // before useAdvertisements and outlast that call.
    network_ = std::make_unique<HouseAdNetwork>(*requests, screen_, adUnits);
    social->useAdvertisements(*network_, adUnits);
    if (deviceNotifications) deviceNotifications_ = deviceNotifications(*notifications_);
    // A plain pointer: this component keeps ownership. The device's notifications are preferred,
    // and the file's serve when no maker is set or it returned null.
    social->notificationManger = deviceNotifications_ ? deviceNotifications_.get() : notifications_.get();
    // The audio manager is looked up at each switch, so one created later is still found.
    social->rewards().cwitchMasterSound = [](bool on) {
        if (AudioManager* audio = MyGameManager::audio()) audio->cwitchMasterSound(on);
    };
    social->showBugReport = [](std::function<void(std::string)> answer) {
        if (MyGameManager::instance) MyGameManager::instance->showBugReport(std::move(answer));
    };
}

} // namespace amorelle
