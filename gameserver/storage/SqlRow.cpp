/*
 * Converts a result row's stored values to the type the caller asks for, integer or text, and
 * throws when the column index is past the row's end.
 */
#include "storage/Database.h"

#include <charconv>

namespace amorelle::gameserver {

bool SqlRow::isNull(size_t column) const {
    return std::holds_alternative<std::nullptr_t>(values_.at(column));
}

int64_t SqlRow::integer(size_t column) const {
    const SqlValue& value = values_.at(column);
    if (auto* number = std::get_if<int64_t>(&value)) return *number;
    if (auto* text = std::get_if<std::string>(&value)) {
        int64_t number = 0;
        auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        // Text must be a number to its last character: "42" gives 42, while "42x", "" or a value
        // beyond 64 bits throws.
        if (error == std::errc() && end == text->data() + text->size()) return number;
        throw SqlError("column " + std::to_string(column) + " is not an integer");
    }
    // NULL reads as 0; only isNull tells it from a stored zero.
    return 0;
}

std::string SqlRow::text(size_t column) const {
    const SqlValue& value = values_.at(column);
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    if (auto* number = std::get_if<int64_t>(&value)) return std::to_string(*number);
    return {};
}

} // namespace amorelle::gameserver
