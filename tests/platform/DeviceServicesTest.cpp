/*
 * Checks the device services: the headless ones store what they are asked for a test to read back,
 * the screen size follows the canvas, and the SDL ones refuse unsuitable addresses.
 */
#include "platform/Canvas.h"
#include "platform/DeviceServices.h"
#include "platform/HeadlessDeviceServices.h"
#include "platform/SdlDeviceServices.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

TEST(DeviceServices, HeadlessServicesRecordWhatWasAsked) {
    // Cleared first so that current() falls back to the headless services; with others installed
    // the reference cast would throw std::bad_cast.
    DeviceServices::installed.reset();
    auto& services = dynamic_cast<HeadlessDeviceServices&>(DeviceServices::current());
    EXPECT_TRUE(services.openAddress("mailto:help@example.org?subject=%20"));
    services.setClipboardText("REF-КОД");
    services.setKeepScreenAwake(true);
    services.setTargetFrameRate(30);
    EXPECT_EQ(services.openedAddresses(), (std::vector<std::string>{"mailto:help@example.org?subject=%20"}));
    EXPECT_EQ(services.clipboardText(), "REF-КОД");
    EXPECT_TRUE(services.keepScreenAwake());
    EXPECT_EQ(services.targetFrameRate(), 30);
}

TEST(DeviceServices, ScreenSizeIsTheFrameBeingDrawn) {
    Canvas::setScreenSize({720, 1280});
    EXPECT_EQ(DeviceServices::current().screenSize(), (Vec2{720, 1280}));
}

TEST(DeviceServices, DesktopOpensOnlyWebAndMailAddresses) {
    SdlDeviceServices services;
    // A local file, a script, a bare path and an FTP address must each return false.
    for (const char* address :
         {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "ftp://example.org"})
        EXPECT_FALSE(services.openAddress(address)) << address;
}

} // namespace
} // namespace amorelle
