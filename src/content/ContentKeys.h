#pragma once

#include <string>
#include <string_view>

namespace amorelle {

// Content keys as the catalogue knows them.
namespace contentKey {

inline constexpr const char* novelCatalogue = "startList";
inline constexpr const char* novelDescriptions = "loc_nov_desc";

// n1 and ep3 make n1_ep3: the key and label of everything one episode needs.
inline std::string episodeTag(std::string_view novelName, std::string_view episodeName) {
    return std::string(novelName) + "_" + std::string(episodeName);
}

// A background of a novel: n1 and forest make n1_forest.
inline std::string backgroundKey(std::string_view novelName, std::string_view backgroundName) {
    return std::string(novelName) + "_" + std::string(backgroundName);
}

// Picture and background names may be written with ".png"; every one of them is dropped.
inline std::string withoutPng(std::string name) {
    for (size_t at; (at = name.find(".png")) != std::string::npos;) name.erase(at, 4);
    return name;
}

} // namespace contentKey
} // namespace amorelle
