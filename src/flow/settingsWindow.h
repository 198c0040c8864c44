#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace amorelle {

class GameObject;
class Slider;
class SocialManager;
class Text;
class TwoStateImgText;
class switchUI;

// The "settings" overlay: music and effects switches with their volume sliders, the text speed, the language,
// the social log-ins, the links and the feedback e-mail. It reads the stored settings again each time it is
// shown.
class settingsWindow : public Component {
public:
    // Set in the scene.
    Text* vers = nullptr;
    Text* langText = nullptr;
    switchUI* audioSwitch = nullptr;
    switchUI* musicSwitch = nullptr;
    bool soundOn = false;
    bool FXOn = false;
    // The volumes of music and effects, and the text speed's name.
    Slider* musicSlider = nullptr;
    Slider* effectsSlider = nullptr;
    Text* speedText = nullptr;
    // Log-in buttons by network: 1 is VK, 2 is Facebook.
    std::vector<GameObject*> socialsLogins;
    std::vector<TwoStateImgText*> socialsButtons;
    // Shown in the VK button's place while the player is logged in with VK: the account's e-mail.
    GameObject* vkAccount = nullptr;
    // The last log-in button pressed: 8 Game Center, 9 VK, 10 Facebook.
    int32_t currentLoginMode = 0;

    void buttonTaped(int code);
    // 1 is the music, 0 the effects.
    void switchTaped(int code);
    // A slider let go at a level from 0 to 1: 1 is the music, 0 the effects.
    void volumeSet(int code, float level);
    void SendEmail();
    void refresh();

    // The feedback address: "mailto:" with the escaped empty subject and the escaped body.
    static std::string feedbackAddress(const std::string& email, const std::string& body);
    // Form escaping of everything but letters, digits and "-_.*", blanks written "%20".
    static std::string escapeURL(const std::string& text);

protected:
    void start() override;
    void onEnable() override { refresh(); }

private:
    void openLink(const std::string& address);
    void loginAnswered();
    void nextLanguage();

    Signal<int>::ScopedConnection languageChanged_;
};

} // namespace amorelle
