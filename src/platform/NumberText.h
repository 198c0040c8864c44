#pragma once

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <system_error>
#include <type_traits>

namespace amorelle {

// std::from_chars and std::to_chars for every number type. The web build's libc++ has them for
// whole numbers only, so there the floating-point ones are made from the C library, keeping
// from_chars's rules: "." as the decimal point (the game never sets a locale), no leading space or
// '+', no hexadecimal, stop at the first character that is not part of the number.
template <typename Number>
std::from_chars_result fromChars(const char* first, const char* last, Number& value) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
    if constexpr (std::is_floating_point_v<Number>) {
        const char* start = first;
        if (start != last && *start == '-') ++start;
        if (start == last || !(std::isdigit(static_cast<unsigned char>(*start)) || *start == '.' ||
                               *start == 'i' || *start == 'I' || *start == 'n' || *start == 'N'))
            return {first, std::errc::invalid_argument};
        std::string copy(first, last);
        // "0x1" is the number 0 followed by text, as from_chars reads it.
        if (const size_t x = copy.find_first_of("xX"); x != std::string::npos) copy.resize(x);
        char* end = nullptr;
        const double parsed = std::strtod(copy.c_str(), &end);
        if (end == copy.c_str()) return {first, std::errc::invalid_argument};
        const char* stop = first + (end - copy.c_str());
        const bool spelledInfinite = copy.find_first_of("iI") != std::string::npos;
        const bool tooLarge = std::isinf(static_cast<Number>(parsed)) && !spelledInfinite;
        // As from_chars: a number too large leaves the value alone.
        if (tooLarge) return {stop, std::errc::result_out_of_range};
        value = static_cast<Number>(parsed);
        return {stop, std::errc()};
    } else
#endif
    {
        return std::from_chars(first, last, value);
    }
}

// Fixed notation with the given digits after the point.
inline std::to_chars_result toCharsFixed(char* first, char* last, double value, int precision) {
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 17000
    const int written = std::snprintf(first, static_cast<size_t>(last - first), "%.*f", precision, value);
    if (written < 0 || written >= last - first) return {last, std::errc::value_too_large};
    return {first + written, std::errc()};
#else
    return std::to_chars(first, last, value, std::chars_format::fixed, precision);
#endif
}

} // namespace amorelle
