#pragma once

#include <string>
#include <string_view>

namespace amorelle {

// The SHA-256 of the bytes as 64 lower-case hex digits: the name of every content file.
std::string sha256Hex(std::string_view bytes);

// True for exactly 64 lower-case hex digits, so a name from outside can be used as a file name safely.
bool isSha256Hex(std::string_view text);

} // namespace amorelle
