#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace amorelle::wire {

// Every request is a form post whose field of this name holds the JSON body.
inline constexpr const char* formField = "data";

// The keys of the request bodies.
namespace key {
inline constexpr const char* uid = "u_id";
inline constexpr const char* gameCenter = "u_gc";
inline constexpr const char* vkId = "u_vk";
inline constexpr const char* vkToken = "u_vk_t";
inline constexpr const char* fbId = "u_fb";
inline constexpr const char* fbToken = "u_fb_t";
// saveEp.php and endNov.php name the novel "n"; the content and report endpoints "n_n".
inline constexpr const char* novel = "n";
inline constexpr const char* episode = "ep";
inline constexpr const char* novelNumber = "n_n";
inline constexpr const char* contentKind = "m";
inline constexpr const char* price = "p";
inline constexpr const char* item = "v";
// The list of unlockMultiContent.php: objects of item, price and content kind.
inline constexpr const char* items = "j";
inline constexpr const char* bugText = "b_t";
inline constexpr const char* reportEpisode = "e";
inline constexpr const char* reportNode = "d";
inline constexpr const char* reportReplica = "r";
inline constexpr const char* code = "m";
inline constexpr const char* adKind = "t";
inline constexpr const char* adId = "id";
} // namespace key

enum class Endpoint {
    config,
    login,
    saveEpisode,
    endNovel,
    freeKey,
    spendKey,
    daily,
    unlockedContent,
    unlockContent,
    unlockMultiContent,
    report,
    referral,
    houseAdStart,
    houseAdEnd,
};

struct EndpointContract {
    Endpoint endpoint;
    // Appended to the server's address.
    std::string_view file;
    // Grants or spends crystals or keys, so one account may call it only so often.
    bool paying;
    // The keys a request always carries; a log-in may add one social identity and its token.
    std::span<const char* const> fields;
};

namespace detail {
inline constexpr const char* loginFields[] = {key::uid, key::gameCenter};
inline constexpr const char* uidOnly[] = {key::uid};
inline constexpr const char* progressFields[] = {key::uid, key::novel, key::episode};
inline constexpr const char* novelFields[] = {key::uid, key::novel};
inline constexpr const char* contentFields[] = {key::uid, key::novelNumber};
inline constexpr const char* unlockFields[] = {key::uid, key::novelNumber, key::contentKind, key::price,
                                               key::item};
inline constexpr const char* unlockMultiFields[] = {key::uid, key::novelNumber, key::items};
inline constexpr const char* reportFields[] = {key::uid,           key::bugText,    key::novelNumber,
                                               key::reportEpisode, key::reportNode, key::reportReplica};
inline constexpr const char* referralFields[] = {key::uid, key::code};
inline constexpr const char* adStartFields[] = {key::uid, key::adKind};
inline constexpr const char* adEndFields[] = {key::uid, key::adId};
} // namespace detail

// In the order of the enumeration.
inline constexpr auto endpoints = std::to_array<EndpointContract>({
    {Endpoint::config, "confa.cnf", false, {}},
    {Endpoint::login, "login9.php", false, detail::loginFields},
    {Endpoint::saveEpisode, "saveEp.php", false, detail::progressFields},
    {Endpoint::endNovel, "endNov.php", false, detail::novelFields},
    {Endpoint::freeKey, "upKey.php", true, detail::uidOnly},
    {Endpoint::spendKey, "spKey.php", true, detail::uidOnly},
    {Endpoint::daily, "daily.php", true, detail::uidOnly},
    {Endpoint::unlockedContent, "getUnlockedContent.php", false, detail::contentFields},
    {Endpoint::unlockContent, "unlockContent.php", true, detail::unlockFields},
    {Endpoint::unlockMultiContent, "unlockMultiContent.php", true, detail::unlockMultiFields},
    {Endpoint::report, "report.php", false, detail::reportFields},
    {Endpoint::referral, "referal.php", true, detail::referralFields},
    {Endpoint::houseAdStart, "adStart.php", true, detail::adStartFields},
    {Endpoint::houseAdEnd, "adEnd.php", true, detail::adEndFields},
});

constexpr const EndpointContract& contractOf(Endpoint endpoint) {
    return endpoints[static_cast<size_t>(endpoint)];
}

constexpr std::string_view fileOf(Endpoint endpoint) {
    return contractOf(endpoint).file;
}

// The endpoint a request's file name names, or nothing.
constexpr std::optional<Endpoint> endpointNamed(std::string_view file) {
    for (const EndpointContract& contract : endpoints)
        if (contract.file == file) return contract.endpoint;
    return std::nullopt;
}

// The table stands in the enumeration's order, so contractOf is an index.
constexpr bool tableInOrder() {
    for (size_t i = 0; i < endpoints.size(); ++i)
        if (static_cast<size_t>(endpoints[i].endpoint) != i) return false;
    return static_cast<size_t>(Endpoint::houseAdEnd) + 1 == endpoints.size();
}
static_assert(tableInOrder());

// The ad network's signed callback, beside the game's endpoints under the same address.
inline constexpr std::string_view adCallback = "adCallback";

} // namespace amorelle::wire
