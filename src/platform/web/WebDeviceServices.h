#pragma once

#include "platform/SdlDeviceServices.h"

namespace amorelle {

// The browser's own services where it has them: the Web Share API for sharing (the mail page where the
// browser has none) and the page's clipboard beside SDL's, which in a browser is the game's alone.
class WebDeviceServices : public SdlDeviceServices {
public:
    bool shareText(const std::string& text) override;
    void setClipboardText(const std::string& text) override;
};

} // namespace amorelle
