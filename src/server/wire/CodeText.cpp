/*
 * Walks UTF-8 text one code point at a time, either to lower-case it or to count it. Both public
 * functions share one strict decoder, and a byte it refuses is stepped over singly, so their loops
 * advance at each turn and end on any input.
 */
#include "server/wire/CodeText.h"

#include <cwctype>
#include <locale.h>
#include <optional>
#include <wctype.h>

namespace amorelle {
namespace {

struct Decoded {
    char32_t point;
    size_t bytes;
};

// One code point at the start of the text; nothing for a byte that does not begin valid UTF-8.
std::optional<Decoded> decode(std::string_view text) {
    // The text must hold at least one byte, which both callers' loop conditions ensure.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    size_t length = lead < 0x80             ? 1
                    : (lead & 0xe0) == 0xc0 ? 2
                    : (lead & 0xf0) == 0xe0 ? 3
                    : (lead & 0xf8) == 0xf0 ? 4
                                            : 0;
    if (length == 0 || text.size() < length) return std::nullopt;
    // The shift leaves the lead byte's payload bits. For length 2, 0x7f >> 2 is 0x1f, so 0xD0
    // gives 0x10, and a following 0x9F makes (0x10 << 6) | 0x1F = 0x41F.
    char32_t point = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return std::nullopt;
        point = (point << 6) | (byte(i) & 0x3f);
    }
    // Indexed by length. A point below the minimum for its length is an overlong form, such as
    // 0xC0 0x80 for 0, and is refused like surrogates and points above 0x10FFFF.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff))
        return std::nullopt;
    return Decoded{point, length};
}

void encode(char32_t point, std::string& out) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xc0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xe0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (point & 0x3f));
    }
}

// The C library's Unicode case table, whatever locale the program itself runs in.
char32_t lower(char32_t point) {
    // Created on the first call and kept for the process. Where the platform has no such locale,
    // points come back unchanged, ASCII letters included.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!unicode || point > static_cast<char32_t>(WCHAR_MAX)) return point;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(point), unicode));
}

} // namespace

std::string lowerCaseCode(std::string_view code) {
    std::string out;
    out.reserve(code.size());
    while (!code.empty()) {
        auto decoded = decode(code);
        if (!decoded) {
            out += code.front();
            code.remove_prefix(1);
            continue;
        }
        encode(lower(decoded->point), out);
        code.remove_prefix(decoded->bytes);
    }
    return out;
}

size_t codeLength(std::string_view code) {
    size_t characters = 0;
    while (!code.empty()) {
        auto decoded = decode(code);
        // A refused byte counts as one character, so a lone 0xD0 followed by "a" has length 2.
        code.remove_prefix(decoded ? decoded->bytes : 1);
        ++characters;
    }
    return characters;
}

} // namespace amorelle
