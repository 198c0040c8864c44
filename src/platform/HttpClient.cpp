/*
 * Takes header lines apart and finds headers by name; headerField makes the trimmed pairs that
 * HttpResponse::header can search.
 */
#include "platform/HttpClient.h"

#include <algorithm>
#include <cctype>

namespace amorelle {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is defined only for unsigned char values and EOF, so a negative char has
               // to be cast first.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameLetters(key, name)) return value;
    return std::nullopt;
}

std::optional<std::pair<std::string, std::string>> headerField(std::string_view line) {
    // Only the first colon splits, so "Host: a:80" gives "Host" and "a:80", and "Name:" gives an
    // empty value.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    return std::make_pair(std::string(trimmed(line.substr(0, colon))),
                          std::string(trimmed(line.substr(colon + 1))));
}

} // namespace amorelle
