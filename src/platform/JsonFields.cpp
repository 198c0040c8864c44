/*
 * Reads the fields of one JSON object strictly and turns mismatches into a thrown JsonProblem that
 * carries a path. The typed readers go through get, which looks the name up and records it in
 * taken_, and then check the type before converting. finish compares the object's keys with
 * taken_, so it has to come after the last read.
 */
#include "platform/JsonFields.h"

#include <algorithm>
#include <limits>

namespace amorelle {

using nlohmann::json;

std::string jsonTypeName(const json& value) {
    if (value.is_number_integer()) return "an integer";
    if (value.is_number()) return "a fractional number";
    if (value.is_array() || value.is_object()) return std::string("an ") + value.type_name();
    return std::string("a ") + value.type_name();
}

int32_t jsonInt32(const json& value, const std::string& path) {
    if (!value.is_number_integer())
        throw JsonProblem{path, "expected an integer, found " + jsonTypeName(value)};
    // Unsigned values are compared as uint64_t first: 18446744073709551615 read as int64_t would
    // become -1 and pass the range check below.
    if (value.is_number_unsigned()) {
        if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            throw JsonProblem{path, "number out of the 32-bit range"};
        return static_cast<int32_t>(value.get<uint64_t>());
    }
    const int64_t number = value.get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() || number > std::numeric_limits<int32_t>::max())
        throw JsonProblem{path, "number out of the 32-bit range"};
    return static_cast<int32_t>(number);
}

JsonFields::JsonFields(const json& value, std::string path) : value_(value), path_(std::move(path)) {
    // Only a reference to the value is kept, so the JSON must outlive this object.
    if (!value_.is_object()) throw JsonProblem{where(), "expected an object, found " + jsonTypeName(value_)};
}

std::string JsonFields::where() const {
    return path_.empty() ? "the document" : path_;
}

const json* JsonFields::get(std::string_view name, bool required) {
    const auto found = value_.find(name);
    if (found == value_.end()) {
        if (required) throw JsonProblem{where(), "missing field \"" + std::string(name) + "\""};
        return nullptr;
    }
    // The name is recorded before the caller checks the type; a repeated read adds it again, which
    // finish does not mind.
    taken_.emplace_back(name);
    return &*found;
}

std::string JsonFields::pathOf(std::string_view name) const {
    return path_.empty() ? std::string(name) : path_ + "." + std::string(name);
}

std::string JsonFields::elementPath(std::string_view name, size_t index) const {
    return pathOf(name) + "[" + std::to_string(index) + "]";
}

std::string JsonFields::text(std::string_view name, bool required) {
    const json* value = get(name, required);
    if (!value) return {};
    if (!value->is_string())
        throw JsonProblem{pathOf(name), "expected a string, found " + jsonTypeName(*value)};
    return value->get<std::string>();
}

int32_t JsonFields::integer(std::string_view name, bool required) {
    const json* value = get(name, required);
    // An absent optional field and a written 0 both give 0; use get to tell them apart.
    return value ? jsonInt32(*value, pathOf(name)) : 0;
}

bool JsonFields::boolean(std::string_view name) {
    const json* value = get(name);
    if (!value) return false;
    if (!value->is_boolean())
        throw JsonProblem{pathOf(name), "expected true or false, found " + jsonTypeName(*value)};
    return value->get<bool>();
}

const json& JsonFields::array(std::string_view name, bool required) {
    // The static array outlives the call, so the returned reference stays valid when the field is
    // absent.
    static const json empty = json::array();
    const json* value = get(name, required);
    if (!value) return empty;
    if (!value->is_array())
        throw JsonProblem{pathOf(name), "expected an array, found " + jsonTypeName(*value)};
    return *value;
}

// Only this object's own keys are compared; a nested object needs its own JsonFields and finish.
void JsonFields::finish() const {
    for (const auto& item : value_.items())
        if (std::find(taken_.begin(), taken_.end(), item.key()) == taken_.end())
            throw JsonProblem{pathOf(item.key()), "unknown field \"" + item.key() + "\""};
}

} // namespace amorelle
