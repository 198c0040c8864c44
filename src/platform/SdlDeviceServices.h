#pragma once

#include "platform/DeviceServices.h"

namespace amorelle {

// The desktop's own services through SDL: the system's handler opens addresses, the system clipboard,
// the screen saver held off while the game asks.
class SdlDeviceServices : public DeviceServices {
public:
    bool openAddress(const std::string& address) override;
    void setClipboardText(const std::string& text) override;
    std::string clipboardText() const override;
    void setKeepScreenAwake(bool awake) override;
    bool keepScreenAwake() const override { return keepAwake_; }

private:
    bool keepAwake_ = false;
};

} // namespace amorelle
