/*
 * Runs the settings overlay: button codes open links, start log-ins, change the language or text
 * speed, or close the window, while switches and sliders have their own handlers. The shared
 * settings store holds the lasting state; each change is written and saved at once, and refresh
 * copies the stored values back into the controls. Log-ins finish later in loginAnswered, which
 * reads currentLoginMode to choose the alert. Changes to sound, effects and their volumes are also
 * passed on to the game manager.
 */
#include "flow/settingsWindow.h"

#include "flow/AlertManager.h"
#include "flow/Installation.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/widgets/TwoStateUI.h"
#include "flow/widgets/switchUI.h"
#include "platform/DeviceServices.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/ReaderSettings.h"
#include "platform/SettingsStore.h"
#include "platform/Slider.h"
#include "platform/Text.h"
#include "server/SocialManager.h"

#include <cctype>
#include <cstdio>

namespace amorelle {

namespace {
// Indexes into socialsLogins, so the order of that list in the scene has to match them.
constexpr int vkLogin = 1;
constexpr int facebookLogin = 2;
constexpr const char* gameCenterText =
    "Возможно вы не активированли Game Center. Проверьте: Настройки->Game Center";
} // namespace

std::string settingsWindow::escapeURL(const std::string& text) {
    std::string escaped;
    // Bytes are read as unsigned because std::isalnum is undefined for negative values. Text is
    // escaped byte by byte, so in UTF-8 the letter é becomes %C3%A9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            escaped += static_cast<char>(c);
        } else if (c == ' ') {
            escaped += "%20";
        } else {
            // Room for exactly a percent sign, two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            escaped += hex;
        }
    }
    return escaped;
}

// Escaping keeps the body in one piece within the address: "42 v: 2 android" becomes
// "42%20v%3A%202%20android".
std::string settingsWindow::feedbackAddress(const std::string& email, const std::string& body) {
    return "mailto:" + email + "?subject=" + escapeURL("") + "&body=" + escapeURL(body);
}

void settingsWindow::start() {
    languageChanged_ = Localization::instance().languageChanged.connect([this](int) { refresh(); });
    // The scene sets the controls after the window is made: shown for the first time now.
    refresh();
}

// Brings the controls in line with the store, the account and the language. Controls the scene
// left unset are skipped, and having no account counts as being logged out, so the log-in buttons
// are shown.
void settingsWindow::refresh() {
    SettingsStore& settings = SettingsStore::shared();
    soundOn = settings.getInt("sound") == 1;
    FXOn = settings.getInt("FX") == 1;
    SocialManager* manager = MyGameManager::account();
    auto showLogin = [&](size_t network, bool loggedIn) {
        // The list may be shorter than the index or hold empty slots; both cases are passed over.
        if (network < socialsLogins.size() && socialsLogins[network])
            socialsLogins[network]->setActive(!loggedIn);
    };
    showLogin(facebookLogin, manager && manager->isLogined_FB());
    showLogin(vkLogin, manager && manager->isLogined_VK());
    if (vkAccount) vkAccount->setActive(manager && manager->isLogined_VK());
    Localization& localization = Localization::instance();
    if (langText) langText->setText(localization.selectedLanguage().nativeName);
    if (vers) vers->setText(localization.getText("ver") + applicationVersion());
    const ReaderSettings reader = ReaderSettings::load(settings);
    // Volumes are stored as whole percentages and sliders run from 0 to 1, so 75 is shown as 0.75.
    if (musicSlider) musicSlider->setValue(static_cast<float>(reader.musicVolume) / 100);
    if (effectsSlider) effectsSlider->setValue(static_cast<float>(reader.effectsVolume) / 100);
    if (speedText)
        speedText->setText(localization.getText(
            std::string(ReaderSettings::textSpeedNames[static_cast<size_t>(reader.textSpeedIndex())])));
    for (switchUI* control : {audioSwitch, musicSwitch}) {
        if (!control) continue;
        // The audio switch shows the effects flag and the music switch the sound flag, in spite of
        // the similar names.
        control->isSwitched = control == audioSwitch ? FXOn : soundOn;
        control->updateUI();
        // updateUI leaves the text alone when the state is unchanged, so a new language needs this
        // forced redraw.
        control->updateToggleLocalizacion();
    }
}

void settingsWindow::openLink(const std::string& address) {
    if (address.empty()) {
        Log::warning("settings: this installation has no address for that button");
        return;
    }
    DeviceServices::current().openAddress(address);
}

void settingsWindow::buttonTaped(int code) {
    const InstallationLinks& links = InstallationLinks::current();
    switch (code) {
    case 0:
        openLink(links.microblogPage);
        break;
    case 1:
        openLink(links.vkPage);
        break;
    case 2:
        openLink(links.photoPage);
        break;
    case 3:
        openLink(links.facebookPage);
        break;
    case 4:
        openLink(links.termsOfUse);
        break;
    case 5:
        if (MyGameManager::instance) MyGameManager::instance->closeAdditiveScene(sceneNames::settings);
        break;
    case 6:
        if (MyGameManager::instance) MyGameManager::instance->showRefer();
        break;
    case 7:
        openLink(links.privacyPolicy);
        break;
    case 8:
        currentLoginMode = code;
        break;
    case 9:
    case 10: {
        currentLoginMode = code;
        SocialManager* manager = MyGameManager::account();
        if (!manager) break;
        // The answer may come after the window is gone, so the callback is tied to the component's
        // lifetime. currentLoginMode is set before the request because loginAnswered depends on
        // it.
        auto answered = guarded(lifetime(), [this](ServerAnswer) { loginAnswered(); });
        if (code == 10 && !manager->isLogined_FB()) manager->login_FB_WithCompletion(answered);
        if (code == 9 && !manager->isLogined_VK()) manager->login_VK_WithCompletion(answered);
        break;
    }
    case 11:
        nextLanguage();
        break;
    case 12:
        SendEmail();
        break;
    case 13: {
        SettingsStore& settings = SettingsStore::shared();
        // The settings are loaded afresh, so storing them back does not overwrite a volume changed
        // meanwhile with an old copy.
        ReaderSettings reader = ReaderSettings::load(settings);
        reader.nextTextSpeed();
        reader.store(settings);
        settings.save();
        refresh();
        break;
    }
    default:
        break;
    }
}

// Disregards the answer's content and asks the account itself whether the log-in took hold. The
// refresh runs in either case, so the buttons follow the account's state even when no alert can be
// shown.
void settingsWindow::loginAnswered() {
    SocialManager* manager = MyGameManager::account();
    Localization& localization = Localization::instance();
    if (AlertManager::instance && manager) {
        if (currentLoginMode == 10 && !manager->isLogined_FB())
            AlertManager::instance->showAlert(localization.getText("Внимание"),
                                              localization.getText("soc_err"), false, true, nullptr);
        if (currentLoginMode == 8 && !manager->isLogined_GC())
            AlertManager::instance->showAlert("Внимание", gameCenterText, false, true, nullptr);
    }
    refresh();
}

void settingsWindow::nextLanguage() {
    Localization& localization = Localization::instance();
    const int count = static_cast<int>(localization.languages().size());
    // Wraps round after the last language: with 3 of them, index 2 gives (2 + 1) % 3 = 0. An empty
    // list gives 0 and avoids a division by zero.
    const int next = count > 0 ? (localization.selectedIndex() + 1) % count : 0;
    localization.setSelectedIndex(next);
    SettingsStore& settings = SettingsStore::shared();
    settings.setInt("lang", next);
    settings.save();
    refresh();
}

// Flips the flag last loaded by refresh and stores it as 1 or 0. The switch widget flips its own
// knob on a tap, so both must start from the same value, which refresh sees to.
void settingsWindow::switchTaped(int code) {
    SettingsStore& settings = SettingsStore::shared();
    if (code == 1) {
        soundOn = !soundOn;
        settings.setInt("sound", soundOn ? 1 : 0);
    } else if (code == 0) {
        FXOn = !FXOn;
        settings.setInt("FX", FXOn ? 1 : 0);
    } else {
        return;
    }
    settings.save();
    // Comes after the save, so the new value is already in the store when the manager is told.
    if (MyGameManager::instance) MyGameManager::instance->updateStatusForMusicVibro();
}

void settingsWindow::volumeSet(int code, float level) {
    if (code != 0 && code != 1) return;
    SettingsStore& settings = SettingsStore::shared();
    ReaderSettings reader = ReaderSettings::load(settings);
    // Adding 0.5 before the cut rounds to the nearest percent: 0.756 gives 76.1 and so 76. The
    // level is not clamped here, so callers must keep it between 0 and 1.
    const int percent = static_cast<int>(level * 100 + 0.5f);
    (code == 1 ? reader.musicVolume : reader.effectsVolume) = percent;
    reader.store(settings);
    settings.save();
    if (MyGameManager::instance) MyGameManager::instance->updateStatusForMusicVibro();
}

void settingsWindow::SendEmail() {
    SocialManager* manager = MyGameManager::account();
    // Without an account or a server identifier this part stays empty, and the mail can still be
    // written.
    const std::string identifier = manager ? manager->identity().serverUID().value_or("") : "";
    const std::string body = identifier + " v: " + applicationVersion() + " android";
    openLink(feedbackAddress(InstallationLinks::current().feedbackEmail, body));
}

} // namespace amorelle
