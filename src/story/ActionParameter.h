#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// Numbers in action parameters are read exactly as they stand, whatever the locale: "." as the
// decimal point, no spaces, nothing after the number.
std::optional<int32_t> parseActionInteger(std::string_view text);
std::optional<float> parseActionNumber(std::string_view text);
// The parts between the separators, empty parts included ("a,,b" gives three).
std::vector<std::string> splitActionParameter(std::string_view text, char separator = ',');

} // namespace amorelle
