/*
 * Fills and shows one alert view and keeps a single action for its OK button. Each new alert
 * overwrites the last, and showingInternet_ records whether the latest was the internet alert, so
 * that hideInternetAlert leaves other alerts open.
 */
#include "flow/AlertManager.h"

#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Text.h"

namespace amorelle {

void AlertManager::awake() {
    // The first presenter stays the one every scene reaches.
    if (!instance.attach(*this)) gameObject().destroy();
}

void AlertManager::onDestroy() {
    instance.detach(*this);
}

void AlertManager::showAlert(const std::string& titleText, const std::string& text, bool cancel, bool /*ok*/,
                             std::function<void()> okPressed) {
    Log::info("alert: " + titleText + ": " + text);
    showingInternet_ = false;
    if (okPressed)
        pressOK = [action = std::move(okPressed)](bool) { action(); };
    else
        pressOK = nullptr;
    if (alertTitle) alertTitle->setText(titleText);
    if (alertText) alertText->setText(text);
    if (CancelButton) CancelButton->setActive(cancel);
    if (alertView)
        alertView->setActive(true);
    else
        Log::warning("AlertManager: no alert view in this scene");
}

std::string AlertManager::internetTitle() {
    return Localization::instance().getText("Внимание");
}

std::string AlertManager::internetText() {
    return Localization::instance().getText("lost_connect");
}

void AlertManager::showInternetAlert() {
    showAlert(internetTitle(), internetText(), false, true, nullptr);
    // Set after showAlert, which clears the flag for every alert; set earlier, it would be lost
    // and hideInternetAlert would do nothing.
    showingInternet_ = true;
}

void AlertManager::hideInternetAlert() {
    if (!showingInternet_) return;
    showingInternet_ = false;
    pressOK = nullptr;
    if (alertView) alertView->setActive(false);
}

void AlertManager::presbuttonOK() {
    // Emptied before the call, so an action that shows another alert does not wipe the new alert's
    // action.
    if (auto action = std::exchange(pressOK, nullptr)) action(true);
}

} // namespace amorelle
