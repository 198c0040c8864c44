#pragma once

#include "platform/Global.h"
#include "platform/Math.h"

#include <memory>
#include <string>

namespace amorelle {

// What the game asks of the device outside its window: opening a web or "mailto:" address, sharing
// a text, the clipboard, keeping the screen awake, the frame rate it aims at, and the screen's size. The
// played game installs the SDL services; until then (headless runs, tests) the headless ones record what was
// asked.
class DeviceServices {
public:
    virtual ~DeviceServices() = default;

    // The run's services: installed.install(...) hands them over for the rest of the run, and
    // installed.reset() (the end of a run, of a test) goes back to the headless ones.
    static constexpr Global<DeviceServices> installed{};
    static DeviceServices& current();

    virtual bool openAddress(const std::string& address) = 0;
    // Offers the text to the device's share sheet. A desktop has none: its mail program opens with the
    // text as subject and message.
    virtual bool shareText(const std::string& text);
    virtual void setClipboardText(const std::string& text) = 0;
    virtual std::string clipboardText() const = 0;
    virtual void setKeepScreenAwake(bool awake) = 0;
    virtual bool keepScreenAwake() const = 0;

    // Frames per second the played loop paces itself to; 0 or less runs as fast as it can.
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int framesPerSecond) { targetFrameRate_ = framesPerSecond; }
    // The size in pixels of the frame the game draws (the window's, or the screenshot's).
    Vec2 screenSize() const;

private:
    int targetFrameRate_ = 60;
};

} // namespace amorelle
