#include "story/ActionParameter.h"

#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace amorelle {

namespace {
template <typename Number> std::optional<Number> parseWhole(std::string_view text) {
    Number value{};
    const auto [end, error] = fromChars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}
} // namespace

std::optional<int32_t> parseActionInteger(std::string_view text) {
    return parseWhole<int32_t>(text);
}

std::optional<float> parseActionNumber(std::string_view text) {
    const std::optional<float> value = parseWhole<float>(text);
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::vector<std::string> splitActionParameter(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        const size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace amorelle
