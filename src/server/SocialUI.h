#pragma once

#include "platform/Component.h"

#include <functional>

namespace amorelle {

class AlertPresenter;
class SocialManager;

// Holds a screen back until the player is logged in (and its prices have arrived, when the screen
// asks for them), then calls loginCompleted once.
class SocialUI : public Component {
public:
    std::function<void()> loginCompleted;
    bool needLogin = false;
    bool needPrices = false;
    bool screenShowed = false;

    // Set in the scene.
    SocialManager* socialManager = nullptr;
    AlertPresenter* alerts = nullptr;
    // Whether the device has a network connection.
    std::function<bool()> isNetworkReachable;

    void priceRecived();

protected:
    void start() override;

private:
    void loginHandler();
    void checkReady();
};

} // namespace amorelle
