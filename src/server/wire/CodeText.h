#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace amorelle {

// Codes typed by a player are compared in lower case, by game and server alike, in any script:
// "ПРИВЕТ_2027" and "привет_2027" are one code. Bytes that are not UTF-8 stay as they are.
std::string lowerCaseCode(std::string_view code);

// The length of a code in characters (UTF-8 code points), as the player sees it.
size_t codeLength(std::string_view code);

} // namespace amorelle
