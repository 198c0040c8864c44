#pragma once

#include "platform/Component.h"
#include "platform/Global.h"
#include "server/CodeRedemption.h"

#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class GameObject;
class Image;
class InputField;
class Text;

// Installation settings of the code popups.
struct CodePopupSettings {
    // The store page the referral invitation links to.
    std::string storeLink;
    // Typed into the code popup, it edits the progress instead of sending a code.
    std::string developerMarker = CodeRedemption::defaultDeveloperMarker;

    static constexpr Global<CodePopupSettings> installed{};
    // The installed settings; without any, the defaults.
    static const CodePopupSettings& current();
};

// The code popup: a referral or redemption code typed by the player.
class PopapRedemption : public Component {
public:
    // Set in the scene.
    InputField* input = nullptr;

    // 0 closes, 1 sends the typed code, 2 to 5 open the social pages.
    void buttonTaped(int code);
    bool vassalMode() const { return codes_ && codes_->vassalMode; }

protected:
    void start() override;

private:
    std::unique_ptr<CodeRedemption> codes_;
};

// The referral popup: the player's own code, to share or copy.
class PopapReferControl : public Component {
public:
    // Set in the scene.
    Text* yourCode = nullptr;

    // 2 shares the invitation, 1 copies the code and closes, 0 closes.
    void buttonTaped(int code);
    static std::string invitationText(const std::string& referId);

protected:
    void start() override;
};

// The contest announcement over the menu, with the contest's own picture.
class KonkursPopapView : public Component {
public:
    // Set in the scene.
    Image* background = nullptr;

    // Any code closes; 1 opens the contest page as well.
    void buttonTaped(int code);

protected:
    void start() override;
};

// The bonus screen: the contest panel, the crystal video, and the ways to the daily bonus, the referral
// and the code popups.
class BonusScreen : public Component {
public:
    // Set in the scene; the contest panel comes first.
    std::vector<GameObject*> plashki;

    // The screen's name in the selected language.
    // 0 closes, 1 opens the contest link, 4 the daily bonus, 5 the referral popup, 6 the code popup.
    void buttonTaped(int code);

protected:
    void start() override;
};

} // namespace amorelle
