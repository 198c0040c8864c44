#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

#include <functional>
#include <string>

namespace amorelle {

class SocialManager;

// A screen's balance display: each text it is given follows its balance, in plain decimal digits.
class KeyDiamondCountObserver : public Component {
public:
    // Set in the scene: where the key and the crystal texts go; either may be left empty.
    std::function<void(const std::string&)> keys;
    std::function<void(const std::string&)> diamonds;
    SocialManager* socialManager = nullptr;

protected:
    void start() override;
    void onDestroy() override;

private:
    Signal<>::ScopedConnection keysConnection_;
    Signal<>::ScopedConnection diamondsConnection_;
};

} // namespace amorelle
