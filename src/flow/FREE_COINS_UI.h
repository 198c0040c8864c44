#pragma once

#include "flow/widgets/ButtonWithTimer_UI.h"
#include "server/RewardEnum.h"

namespace amorelle {

class SocialManager;

// A reward button with a countdown: it shows how long until its reward may be taken again, takes
// it when tapped, and tells the player once the game is back in front.
class FREE_COINS_UI : public ButtonWithTimer_UI {
public:
    // Set in the scene.
    RewardEnum RewardType = RewardEnum::TwoCrystalls;
    bool needShowAlert = false;

    void buttonTaped() override;
    float secondsToTimer() override;

protected:
    void onApplicationFocus(bool focused) override;
};

// The alert with OK only, titled and worded by localisation keys.
void showOkAlert(const char* titleKey, const std::string& text);

} // namespace amorelle
