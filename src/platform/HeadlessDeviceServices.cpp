/*
 * Logs each requested address, keeps it in order and reports success without opening anything.
 */
#include "platform/HeadlessDeviceServices.h"

#include "platform/Log.h"

namespace amorelle {

bool HeadlessDeviceServices::openAddress(const std::string& address) {
    Log::info("would open " + address);
    opened_.push_back(address);
    return true;
}

} // namespace amorelle
