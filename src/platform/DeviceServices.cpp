#include "platform/DeviceServices.h"

#include "platform/Canvas.h"
#include "platform/Global.h"
#include "platform/HeadlessDeviceServices.h"

namespace amorelle {
namespace {

constexpr Global<DeviceServices> installed{};

} // namespace

DeviceServices& DeviceServices::current() {
    if (!installed) installed.install(std::make_unique<HeadlessDeviceServices>());
    return *installed;
}

void DeviceServices::install(std::unique_ptr<DeviceServices> services) {
    installed.install(std::move(services));
}

Vec2 DeviceServices::screenSize() const {
    return Canvas::screenSize();
}

} // namespace amorelle
