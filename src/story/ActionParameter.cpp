/*
 * Turns the text parameter of a story action into a name, whole numbers and decimal numbers, or
 * into an error that says what was wrong. readActionParameter looks up the form that belongs to
 * the action type and applies that form's grammar, with the helpers above it trimming, splitting
 * and parsing. The first part that fails ends the read, so a caller gets a complete set of
 * arguments or an error, not a partial set. Some error texts have no subject, such as "names no
 * sound", and read properly only after words that name the action.
 */
#include "story/ActionParameter.h"

#include "platform/NumberText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace amorelle {

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view spaces = " \t\r\n";
    const size_t first = text.find_first_not_of(spaces);
    if (first == std::string_view::npos) return {};
    // A non-space character is known to exist here, so the second search succeeds too. For " a b "
    // first is 1 and the last is 3, which gives a length of 3.
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
}

template <typename Number> std::optional<Number> parseWhole(std::string_view text) {
    Number value{};
    const auto [end, error] = fromChars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text, so "12x" is refused rather than read as 12.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A number as a part of a parameter may stand between spaces and carry a "+"; "+-1" is still refused.
std::string_view numberPart(std::string_view text) {
    text = trimmed(text);
    // Without the look at text[1], "+-1" would lose its plus and pass as -1. The size test keeps
    // that index in range for a lone "+".
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    return text;
}

std::optional<int32_t> actionInteger(std::string_view text) {
    return parseActionInteger(numberPart(text));
}

std::optional<float> actionNumber(std::string_view text) {
    return parseActionNumber(numberPart(text));
}

std::vector<std::string> actionParts(std::string_view text, char separator = ',') {
    std::vector<std::string> parts = splitActionParameter(text, separator);
    // Blank parts stay in the list as empty strings, so "a, ,b" still has three parts and the
    // caller can refuse the middle one.
    for (std::string& part : parts) part = std::string(trimmed(part));
    return parts;
}

std::string inQuotes(std::string_view text) {
    return std::string("\"").append(text).append("\"");
}

Result<ActionArguments> named(std::string_view parameter, const char* missing) {
    ActionArguments arguments;
    arguments.name = std::string(trimmed(parameter));
    if (arguments.name.empty()) return Error{missing};
    return arguments;
}

Result<ActionArguments> nameAndInteger(std::string_view parameter, const char* what) {
    const std::vector<std::string> parts = actionParts(parameter);
    // Exactly one comma is allowed: "x,1,2" makes three parts and is refused, as is ",1" for its
    // empty name.
    if (parts.size() != 2 || parts[0].empty())
        return Error{inQuotes(parameter) + " is not a parameter name, a comma and " + what};
    const std::optional<int32_t> number = actionInteger(parts[1]);
    if (!number) return Error{inQuotes(parts[1]) + " after the comma is not a whole number"};
    ActionArguments arguments;
    arguments.name = parts[0];
    arguments.whole = {*number};
    return arguments;
}

} // namespace

// Takes the text as it stands; spaces and a leading "+" are stripped by actionInteger before it
// calls this.
std::optional<int32_t> parseActionInteger(std::string_view text) {
    return parseWhole<int32_t>(text);
}

std::optional<float> parseActionNumber(std::string_view text) {
    const std::optional<float> value = parseWhole<float>(text);
    // Keeps infinities and NaN out of the arguments, so later comparisons and arithmetic start
    // from finite values.
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

std::vector<std::string> splitActionParameter(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (;;) {
        // At the last part `at` is npos and substr takes all that remains. "a,b," therefore gives
        // "a", "b" and "", and an empty text gives one empty part.
        const size_t at = text.find(separator);
        parts.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

Result<ActionArguments> readActionParameter(ActionType type, std::string_view parameter) {
    const ActionTypeInfo* info = actionTypeInfo(type);
    if (!info) return Error{"is an action type this game does not know"};
    ActionArguments arguments;
    switch (info->form) {
    case ParameterForm::None:
        return arguments;
    case ParameterForm::BackgroundAndPan: {
        // Only the first comma splits, so "park,0.5,1" offers "0.5,1" as the position and fails.
        // Without a comma the whole text is the name and `numbers` stays empty, which tells an
        // absent pan from a pan of 0.
        const size_t comma = parameter.find(',');
        arguments.name = std::string(trimmed(parameter.substr(0, comma)));
        if (arguments.name.empty()) return Error{"names no background"};
        if (comma != std::string_view::npos) {
            const std::string_view rest = parameter.substr(comma + 1);
            const std::optional<float> position = actionNumber(rest);
            if (!position)
                return Error{inQuotes(rest) + " after the comma is not a pan position such as 0.5"};
            arguments.numbers = {*position};
        }
        return arguments;
    }
    case ParameterForm::ClothesList:
        // Tested before splitting, because a blank text would split into one empty part and be
        // reported as a bad number.
        if (trimmed(parameter).empty()) return arguments;
        for (const std::string& part : actionParts(parameter)) {
            const std::optional<int32_t> clothes = actionInteger(part);
            if (!clothes) return Error{inQuotes(part) + " is not a clothes number"};
            arguments.whole.push_back(*clothes);
        }
        return arguments;
    case ParameterForm::OptionalClothes:
        if (trimmed(parameter).empty()) return arguments;
        if (const std::optional<int32_t> clothes = actionInteger(parameter)) {
            arguments.whole = {*clothes};
            return arguments;
        }
        return Error{inQuotes(parameter) + " is not a clothes number"};
    case ParameterForm::Sound:
        return named(parameter, "names no sound");
    case ParameterForm::OptionalMusic:
        // Unlike a sound, a blank name is accepted here and reaches the caller as an empty string.
        arguments.name = std::string(trimmed(parameter));
        return arguments;
    case ParameterForm::Positions: {
        if (trimmed(parameter).empty()) return arguments;
        // One semicolon anywhere makes it the separator, so a text holding both signs is not split
        // at its commas.
        const char separator = parameter.find(';') != std::string_view::npos ? ';' : ',';
        for (const std::string& part : actionParts(parameter, separator)) {
            const std::optional<float> position = actionNumber(part);
            if (!position) return Error{inQuotes(part) + " is not a pan position such as -0.5"};
            arguments.numbers.push_back(*position);
        }
        return arguments;
    }
    case ParameterForm::Item:
        return named(parameter, "names no item");
    case ParameterForm::OptionalSeconds: {
        if (trimmed(parameter).empty()) return arguments;
        const std::optional<float> seconds = actionNumber(parameter);
        // Zero seconds is accepted; the test for a missing value must come first, since the
        // comparison reads it.
        if (!seconds || *seconds < 0)
            return Error{inQuotes(parameter) + " is not a number of seconds such as 0.5"};
        arguments.numbers = {*seconds};
        return arguments;
    }
    case ParameterForm::ParameterValue:
        return nameAndInteger(parameter, "a value");
    case ParameterForm::ParameterChange:
        return nameAndInteger(parameter, "a change");
    }
    // Reached when the form matches no case above; without a default label, compilers can warn
    // about an enumerator left out of the switch.
    return Error{"is an action type this game does not know"};
}

} // namespace amorelle
