#pragma once

#include "platform/Component.h"

#include <functional>
#include <optional>
#include <string>

namespace amorelle {

// A label with the e-mail address the VK log-in reported; read again each time it is shown, so a log-in
// made while its window is open shows at once.
class GetEmailIfAvailable : public Component {
public:
    // Set in the scene: what the current VK log-in reported; none, or nothing reported, shows that the
    // address is unknown.
    std::function<std::optional<std::string>()> reportedEmail;

    static constexpr const char* unknownText = "Email is uknown";

protected:
    void start() override { show(); }
    void onEnable() override { show(); }

private:
    void show();
};

} // namespace amorelle
