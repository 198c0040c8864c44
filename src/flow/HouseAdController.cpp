/*
 * Shows a timed overlay and reports whether it stayed open for its full time. The duration and the
 * callback wait in a file-level slot while the scene loads; start() takes them out, update() adds
 * up the elapsed time, and the close press answers the callback.
 */
#include "flow/HouseAdController.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Text.h"

#include <cmath>
#include <utility>

namespace amorelle {
namespace {

struct Pending {
    int64_t duration = 0;
    std::function<void(bool)> closed;
};
Pending pending;

} // namespace

void HouseAdScreen::present(int64_t durationSeconds, std::function<void(bool)> closed) {
    // Without a manager the caller still gets its answer, a false, so it does not wait for an
    // overlay that cannot open.
    if (!MyGameManager::instance) {
        Log::warning("house advertisement: no game manager to show it");
        if (closed) closed(false);
        return;
    }
    HouseAdController::setPending(durationSeconds, std::move(closed));
    MyGameManager::instance->sceneManager->loadSceneAdditive(sceneNames::houseAd);
}

void HouseAdController::setPending(int64_t durationSeconds, std::function<void(bool)> closed) {
    pending = {durationSeconds, std::move(closed)};
}

void HouseAdController::start() {
    duration_ = static_cast<float>(pending.duration);
    closed_ = std::exchange(pending.closed, nullptr);
    showCountdown();
}

void HouseAdController::update(float deltaSeconds) {
    elapsed_ += deltaSeconds;
    showCountdown();
}

float HouseAdController::secondsLeft() const {
    return duration_ > elapsed_ ? duration_ - elapsed_ : 0;
}

void HouseAdController::showCountdown() {
    if (!countdown) return;
    const float left = secondsLeft();
    // Rounds up, so 4.2 seconds left reads 5 and the close text appears only when nothing is left.
    countdown->setText(left > 0 ? std::to_string(static_cast<int>(std::ceil(left)))
                                : Localization::instance().getText("close"));
}

void HouseAdController::closeTaped() {
    const bool ranFullTime = secondsLeft() <= 0;
    if (MyGameManager::instance) MyGameManager::instance->closeAdditiveScene(sceneNames::houseAd);
    // The callback is moved out before it runs, so a second press finds nothing to call.
    if (auto closed = std::exchange(closed_, nullptr)) closed(ranFullTime);
}

} // namespace amorelle
