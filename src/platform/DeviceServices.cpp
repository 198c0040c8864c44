/*
 * Supplies the parts of the device services that do not depend on the device: sharing a text
 * through a mail address, falling back to the headless services, and asking the canvas for the
 * screen size.
 */
#include "platform/DeviceServices.h"

#include "platform/Canvas.h"
#include "platform/HeadlessDeviceServices.h"

#include <cctype>

namespace amorelle {
namespace {

// An address's part: everything but the unreserved characters as %XX.
std::string percentEncoded(const std::string& text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    // Unsigned, because isalnum must not be given a negative value and the shift has to yield an
    // index from 0 to 15. A space becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return encoded;
}

} // namespace

bool DeviceServices::shareText(const std::string& text) {
    const std::string encoded = percentEncoded(text);
    return openAddress("mailto:?subject=" + encoded + "&body=" + encoded);
}

DeviceServices& DeviceServices::current() {
    if (!installed) installed.install(std::make_unique<HeadlessDeviceServices>());
    return *installed;
}

Vec2 DeviceServices::screenSize() const {
    return Canvas::screenSize();
}

} // namespace amorelle
