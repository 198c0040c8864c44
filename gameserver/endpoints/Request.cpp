/*
 * Checks what a client sends before other code uses it. The form's JSON is parsed once into a
 * RequestBody, whose text() hands out single string fields, and the functions in field then judge
 * the form of such a text. Bad input is answered with nullopt or false, so the caller decides how
 * to refuse. Apart from that, clientAddress works out which address a request counts against, from
 * the peer and the forwarding header.
 */
#include "endpoints/Request.h"

#include "server/wire/WireRecords.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace amorelle::gameserver {

std::optional<RequestBody> RequestBody::parse(std::string_view data) {
    if (data.size() > largestBody) return std::nullopt;
    // The last argument turns parse exceptions off, so malformed text gives a discarded value
    // instead. Valid JSON that is no object, such as [1], is refused as well, because fields are
    // looked up by name.
    auto object = nlohmann::json::parse(data, nullptr, false);
    if (object.is_discarded() || !object.is_object()) return std::nullopt;
    RequestBody body;
    body.object_ = std::move(object);
    return body;
}

std::optional<std::string> RequestBody::text(const char* key, size_t maxBytes) const {
    auto it = object_.find(key);
    if (it == object_.end() || !it->is_string()) return std::nullopt;
    const std::string& value = it->get_ref<const std::string&>();
    if (value.size() > maxBytes) return std::nullopt;
    // The bytes are read as unsigned: where char is signed, the UTF-8 bytes above 0x7f would be
    // negative, fall below 0x20 and get every non-ASCII text refused.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return value;
}

namespace {

// The items of a comma-separated list, without the blanks around them.
std::vector<std::string_view> listItems(std::string_view list) {
    // The items are views into the caller's text, which must outlive them. Empty items vanish: "a,
    // ,b" gives "a" and "b".
    std::vector<std::string_view> items;
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
        if (!item.empty()) items.push_back(item);
    }
    return items;
}

} // namespace

std::string clientAddress(const ClientRequest& client, std::string_view trustedProxies) {
    std::vector<std::string_view> trusted = listItems(trustedProxies);
    auto isTrusted = [&](std::string_view address) {
        return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
    };
    auto forwardedFor = client.header("x-forwarded-for");
    if (!forwardedFor || !isTrusted(client.remoteAddress)) return client.remoteAddress;
    // Each proxy appends the address it saw; read from the right, past our own proxies.
    std::vector<std::string_view> hops = listItems(*forwardedFor);
    // With P trusted and the header "A, B, P", the walk skips P and answers B. A is only what B's
    // request claimed, so it is not used.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop)
        if (!isTrusted(*hop)) return std::string(*hop);
    // Reached when each hop is a trusted proxy, which gives the leftmost one, or when the header
    // held nothing but commas and blanks, which gives the peer.
    return hops.empty() ? client.remoteAddress : std::string(hops.front());
}

namespace field {

bool isServerUid(std::string_view text) {
    if (text == "-1") return true;
    // Anything but "-1" must be exactly 32 lower-case hexadecimal digits; upper case is refused.
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool isAccountUid(std::string_view text) {
    return text != "-1" && isServerUid(text);
}

std::optional<int64_t> decimal(std::string_view text, int64_t min, int64_t max) {
    // The largest int64_t has 19 digits. A minus sign counts towards the length, so a negative
    // number has at most 18.
    if (text.empty() || text.size() > 19) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so "12x" is caught by the end
    // check, while 19 digits too large for int64_t set the error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

bool isItemId(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == ',') return false;
    return true;
}

bool isSocialId(std::string_view text) {
    if (text.empty() || text.size() > 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
              c == '-' || c == '.'))
            return false;
    return true;
}

bool isContentKind(std::string_view text) {
    return text == contentKey::dialog || text == contentKey::clothes || text == contentKey::access ||
           text == contentKey::hair;
}

} // namespace field
} // namespace amorelle::gameserver
