#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace amorelle {

// What the picture readers look at in a PNG file before handing it to a decoder: its signature and
// the chunks' big-endian numbers.
inline constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};

inline uint32_t bigEndian(std::string_view bytes, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3]));
}

} // namespace amorelle
