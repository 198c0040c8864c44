#include "platform/DeviceServices.h"

#include "platform/Canvas.h"
#include "platform/HeadlessDeviceServices.h"

namespace amorelle {
namespace {

std::unique_ptr<DeviceServices>& installed() {
    static std::unique_ptr<DeviceServices> services;
    return services;
}

} // namespace

DeviceServices& DeviceServices::current() {
    if (!installed()) installed() = std::make_unique<HeadlessDeviceServices>();
    return *installed();
}

void DeviceServices::install(std::unique_ptr<DeviceServices> services) {
    installed() = std::move(services);
}

Vec2 DeviceServices::screenSize() const {
    return Canvas::screenSize();
}

} // namespace amorelle
