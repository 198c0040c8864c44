#pragma once

#include "platform/DeviceServices.h"

#include <vector>

namespace amorelle {

// Services with no device behind them: addresses are recorded instead of opened, the clipboard lives in
// memory. Headless runs and tests use them to see what the game asked for.
class HeadlessDeviceServices : public DeviceServices {
public:
    bool openAddress(const std::string& address) override;
    void setClipboardText(const std::string& text) override { clipboard_ = text; }
    std::string clipboardText() const override { return clipboard_; }
    void setKeepScreenAwake(bool awake) override { keepAwake_ = awake; }
    bool keepScreenAwake() const override { return keepAwake_; }

    const std::vector<std::string>& openedAddresses() const { return opened_; }

private:
    std::vector<std::string> opened_;
    std::string clipboard_;
    bool keepAwake_ = false;
};

} // namespace amorelle
