/*
 * Converts the wire records to and from JSON through to_json and from_json overloads, which
 * nlohmann/json finds by argument-dependent lookup. Reading goes field by field through readField
 * into a record that already holds its defaults, so a field that does not fit leaves what was
 * there. Writing puts out each field whatever its value, except `sav` and `red`, which are left
 * out when empty. The keys are spelled separately for each direction and must agree, since one
 * that does not match is skipped on reading without an error.
 */
#include "server/wire/WireRecords.h"

namespace amorelle {
namespace {

// A field that is absent, null or of another type keeps the record's default, as the game's
// JSON reader does, so one odd field never loses the whole record.
template <typename T> void readField(const nlohmann::json& json, const char* key, T& field) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) field = it->template get<std::string>();
    } else if constexpr (std::is_same_v<T, bool>) {
        // Booleans and numbers are not converted into each other: 1 for a bool field is ignored,
        // and so is true for an integer one.
        if (it->is_boolean()) field = it->template get<bool>();
    } else {
        // 5.0 is a floating-point value to the library and "5" a string, so neither is taken for
        // an integer field.
        if (it->is_number_integer()) field = it->template get<T>();
    }
}

} // namespace

void to_json(nlohmann::json& json, const UserClass& user) {
    // A braced list made up of pairs that start with a string becomes a JSON object rather than an
    // array.
    json = nlohmann::json{{"akc", user.akc},     {"ac", user.ac},      {"c", user.c},     {"k", user.k},
                          {"u_id", user.u_id},   {"lkey", user.lkey},  {"lad", user.lad}, {"lkad", user.lkad},
                          {"dad", user.dad},     {"dadk", user.dadk},  {"m", user.m},     {"n", user.n},
                          {"s", user.s},         {"g", user.g},        {"v", user.v},     {"f", user.f},
                          {"dyCnt", user.dyCnt}, {"ldyGd", user.ldyGd}};
    if (!user.sav.empty()) json["sav"] = user.sav;
}

void from_json(const nlohmann::json& json, UserClass& user) {
    // A null, an array or a string leaves the record untouched and raises nothing, so the caller
    // cannot tell such a body from an empty object.
    if (!json.is_object()) return;
    readField(json, "akc", user.akc);
    readField(json, "ac", user.ac);
    readField(json, "c", user.c);
    readField(json, "k", user.k);
    readField(json, "u_id", user.u_id);
    readField(json, "lkey", user.lkey);
    readField(json, "lad", user.lad);
    readField(json, "lkad", user.lkad);
    readField(json, "dad", user.dad);
    readField(json, "dadk", user.dadk);
    readField(json, "m", user.m);
    readField(json, "n", user.n);
    readField(json, "s", user.s);
    readField(json, "g", user.g);
    readField(json, "v", user.v);
    readField(json, "f", user.f);
    readField(json, "sav", user.sav);
    readField(json, "dyCnt", user.dyCnt);
    readField(json, "ldyGd", user.ldyGd);
}

void to_json(nlohmann::json& json, const ProtoConfig& config) {
    json = nlohmann::json{{"v", config.v}, {"ka", config.ka},   {"k", config.k},    {"l", config.l},
                          {"r", config.r}, {"adk", config.adk}, {"adc", config.adc}};
}

void from_json(const nlohmann::json& json, ProtoConfig& config) {
    if (!json.is_object()) return;
    readField(json, "v", config.v);
    readField(json, "ka", config.ka);
    readField(json, "k", config.k);
    readField(json, "l", config.l);
    readField(json, "r", config.r);
    readField(json, "adk", config.adk);
    readField(json, "adc", config.adc);
}

void to_json(nlohmann::json& json, const ProtoContent& content) {
    json = nlohmann::json{{"d", content.d}, {"c", content.c}, {"a", content.a}, {"h", content.h}};
}

void from_json(const nlohmann::json& json, ProtoContent& content) {
    if (!json.is_object()) return;
    // The identifiers travel as one joined string, so a JSON array of them would be ignored.
    readField(json, "d", content.d);
    readField(json, "c", content.c);
    readField(json, "a", content.a);
    readField(json, "h", content.h);
}

void to_json(nlohmann::json& json, const ProtoRedemAnswer& answer) {
    json = nlohmann::json{{"c", answer.c}, {"k", answer.k}};
    if (!answer.red.empty()) json["red"] = answer.red;
}

void from_json(const nlohmann::json& json, ProtoRedemAnswer& answer) {
    if (!json.is_object()) return;
    // Both figures are text in this record: {"c":"5"} is taken, while {"c":5} is ignored and
    // leaves "0", which is also the expired status.
    readField(json, "c", answer.c);
    readField(json, "k", answer.k);
    readField(json, "red", answer.red);
}

namespace wire {

void to_json(nlohmann::json& json, const KeysAnswer& answer) {
    json = nlohmann::json{{"k", answer.k}, {"lkey", answer.lkey}};
}

void from_json(const nlohmann::json& json, KeysAnswer& answer) {
    if (!json.is_object()) return;
    // A reply without "k" yields 0, the same as an account with no keys left.
    readField(json, "k", answer.k);
    readField(json, "lkey", answer.lkey);
}

void to_json(nlohmann::json& json, const DailyAnswer& answer) {
    json = nlohmann::json{{"c", answer.c}, {"dyCnt", answer.dyCnt}, {"ldyGd", answer.ldyGd}};
}

void from_json(const nlohmann::json& json, DailyAnswer& answer) {
    if (!json.is_object()) return;
    readField(json, "c", answer.c);
    // The counts are 64 bits wide here but 32 in UserClass, so copying them across narrows them.
    readField(json, "dyCnt", answer.dyCnt);
    readField(json, "ldyGd", answer.ldyGd);
}

void to_json(nlohmann::json& json, const CrystalsAnswer& answer) {
    // The double braces matter: they give {"c":5}, where single ones would give the array ["c",5].
    json = nlohmann::json{{"c", answer.c}};
}

void from_json(const nlohmann::json& json, CrystalsAnswer& answer) {
    if (!json.is_object()) return;
    readField(json, "c", answer.c);
}

void to_json(nlohmann::json& json, const HouseAdStarted& answer) {
    json = nlohmann::json{{"id", answer.id}, {"d", answer.d}};
}

void from_json(const nlohmann::json& json, HouseAdStarted& answer) {
    if (!json.is_object()) return;
    readField(json, "id", answer.id);
    // An absent or non-integer duration stays at -1, which keeps it apart from a 0 that was sent.
    readField(json, "d", answer.d);
}

void to_json(nlohmann::json& json, const HouseAdCredit& answer) {
    json = nlohmann::json{{"c", answer.c}, {"k", answer.k}};
}

void from_json(const nlohmann::json& json, HouseAdCredit& answer) {
    if (!json.is_object()) return;
    readField(json, "c", answer.c);
    readField(json, "k", answer.k);
}

} // namespace wire
} // namespace amorelle
