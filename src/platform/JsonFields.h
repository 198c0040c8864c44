#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// Thrown while a strict document is read, so that the first problem ends the read with its place.
struct JsonProblem {
    std::string where;
    std::string what;
};

// How a problem names what it found: "an integer", "a string", "an array".
std::string jsonTypeName(const nlohmann::json& value);
// The value as a 32-bit integer, or a problem at the path.
int32_t jsonInt32(const nlohmann::json& value, const std::string& path);

// One object of a strict document: knows its path and which fields were read, so that a field the
// record does not have (most likely a typo) is an error rather than ignored.
class JsonFields {
public:
    // The path names the object in problems; the document itself has the empty path.
    JsonFields(const nlohmann::json& value, std::string path);

    // The field, marked as read, or none when it is absent and not required.
    const nlohmann::json* get(std::string_view name, bool required = false);
    // "path.name", for problems and for the paths of nested objects.
    std::string pathOf(std::string_view name) const;

    std::string text(std::string_view name, bool required = false);
    int32_t integer(std::string_view name, bool required = false);
    bool boolean(std::string_view name);
    // The elements of a list field; an absent one is empty.
    const nlohmann::json& array(std::string_view name, bool required = false);
    // "path.name[i]" of a list field's element.
    std::string elementPath(std::string_view name, size_t index) const;

    // An enumeration given by number or by name; anyNumber keeps numbers outside the named ones.
    template <size_t N>
    int32_t enumeration(std::string_view name, const std::array<const char*, N>& names, bool required,
                        bool anyNumber = false) {
        const nlohmann::json* value = get(name, required);
        if (!value) return 0;
        if (value->is_string()) {
            const auto& given = value->get_ref<const std::string&>();
            for (size_t i = 0; i < N; ++i)
                if (given == names[i]) return static_cast<int32_t>(i);
            throw JsonProblem{pathOf(name),
                              "unknown name \"" + given + "\" (the names are " + listed(names) + ")"};
        }
        const int32_t number = jsonInt32(*value, pathOf(name));
        if (!anyNumber && (number < 0 || static_cast<size_t>(number) >= N))
            throw JsonProblem{pathOf(name), "unknown value " + std::to_string(number) + " (the names are " +
                                                listed(names) + ", or their numbers 0 to " +
                                                std::to_string(N - 1) + ")"};
        return number;
    }

    // Call once every field is read: anything left over is a problem.
    void finish() const;

private:
    std::string where() const;
    template <size_t N> static std::string listed(const std::array<const char*, N>& names) {
        std::string all;
        for (const char* name : names) all += (all.empty() ? "" : ", ") + std::string(name);
        return all;
    }

    const nlohmann::json& value_;
    std::string path_;
    std::vector<std::string> taken_;
};

} // namespace amorelle
