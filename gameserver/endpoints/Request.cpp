#include "endpoints/Request.h"

#include "server/wire/WireRecords.h"

#include <charconv>

namespace amorelle::gameserver {

std::optional<RequestBody> RequestBody::parse(std::string_view data) {
    if (data.size() > largestBody) return std::nullopt;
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
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7f) return std::nullopt;
    return value;
}

namespace field {

bool isServerUid(std::string_view text) {
    if (text == "-1") return true;
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::optional<int64_t> decimal(std::string_view text, int64_t min, int64_t max) {
    if (text.empty() || text.size() > 19) return std::nullopt;
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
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
