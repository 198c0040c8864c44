#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace amorelle {

// The user record that every log-in answers. Every field is optional on the wire: an absent one
// keeps its default, and `sav` stays empty unless the answer restores an account onto a device.
struct UserClass {
    int32_t akc = 0;
    int32_t ac = 0;
    int32_t c = 0;
    int32_t k = 0;
    std::string u_id;
    int64_t lkey = 0;
    int64_t lad = 0;
    int64_t lkad = 0;
    int64_t dad = 0;
    int64_t dadk = 0;
    std::string m;
    int32_t n = 0;
    bool s = false;
    bool g = false;
    bool v = false;
    bool f = false;
    std::string sav; // empty: not sent
    int32_t dyCnt = 0;
    int64_t ldyGd = 0;
};

// The remote configuration published as "confa.cnf".
struct ProtoConfig {
    std::string v;
    bool ka = false;
    int64_t k = 0;
    std::string l;
    std::string r;
    int32_t adk = 0;
    int32_t adc = 0;
};

// The unlocked content of one novel: identifiers joined by ",".
struct ProtoContent {
    std::string d;
    std::string c;
    std::string a;
    std::string h;
};

// The answer to a referral or redemption code. `c` and `k` are decimal integers in text;
// a `c` of 0 or below is a status.
struct ProtoRedemAnswer {
    std::string c = "0";
    std::string k = "0";
    std::string red;
};

// The kinds of paid content by their key on the wire.
namespace contentKey {
inline constexpr std::string_view dialog = "1";
inline constexpr std::string_view clothes = "2";
inline constexpr std::string_view access = "3";
inline constexpr std::string_view hair = "4";
} // namespace contentKey

// Statuses of `ProtoRedemAnswer::c` that the game acts on.
namespace redemStatus {
inline constexpr int usedBefore = -1;
inline constexpr int silent = -2;
inline constexpr int expired = 0;
// A referral code typed by a player who has not yet finished an episode.
inline constexpr int notYet = -6;
} // namespace redemStatus

// The answers of the endpoints that change one part of the account.
namespace wire {
// upKey.php and spKey.php: the keys after the change and when the key timer restarted.
struct KeysAnswer {
    int64_t k = 0;
    int64_t lkey = 0;
};
// daily.php: the crystals granted, the days counted so far and when.
struct DailyAnswer {
    int64_t c = 0;
    int64_t dyCnt = 0;
    int64_t ldyGd = 0;
};
// unlockContent.php and unlockMultiContent.php: the crystals left.
struct CrystalsAnswer {
    int64_t c = 0;
};
// adStart.php: the advertisement's id and how many seconds it runs; no id, or no duration, is no start.
struct HouseAdStarted {
    std::string id;
    int64_t d = -1;
};
// adEnd.php: what was credited.
struct HouseAdCredit {
    int64_t c = 0;
    int64_t k = 0;
};

void to_json(nlohmann::json& json, const KeysAnswer& answer);
void from_json(const nlohmann::json& json, KeysAnswer& answer);
void to_json(nlohmann::json& json, const DailyAnswer& answer);
void from_json(const nlohmann::json& json, DailyAnswer& answer);
void to_json(nlohmann::json& json, const CrystalsAnswer& answer);
void from_json(const nlohmann::json& json, CrystalsAnswer& answer);
void to_json(nlohmann::json& json, const HouseAdStarted& answer);
void from_json(const nlohmann::json& json, HouseAdStarted& answer);
void to_json(nlohmann::json& json, const HouseAdCredit& answer);
void from_json(const nlohmann::json& json, HouseAdCredit& answer);
} // namespace wire

void to_json(nlohmann::json& json, const UserClass& user);
void from_json(const nlohmann::json& json, UserClass& user);
void to_json(nlohmann::json& json, const ProtoConfig& config);
void from_json(const nlohmann::json& json, ProtoConfig& config);
void to_json(nlohmann::json& json, const ProtoContent& content);
void from_json(const nlohmann::json& json, ProtoContent& content);
void to_json(nlohmann::json& json, const ProtoRedemAnswer& answer);
void from_json(const nlohmann::json& json, ProtoRedemAnswer& answer);

} // namespace amorelle
