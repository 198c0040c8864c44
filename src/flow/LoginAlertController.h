#pragma once

#include "platform/Component.h"

namespace amorelle {

// The "loginAlert" overlay: suggests a social log-in; "log in" opens the settings, where the buttons are.
class LoginAlertController : public Component {
public:
    void buttonTaped(bool isLogin);
};

} // namespace amorelle
