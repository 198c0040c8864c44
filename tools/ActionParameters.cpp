#include "ActionParameters.h"

#include "content/ContentKeys.h"
#include "story/ActionParameter.h"

namespace amorelle::tool {
namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::optional<std::string> checkNameAndInteger(std::string_view parameter, const char* what) {
    const size_t comma = parameter.find(',');
    if (comma == std::string_view::npos || trimmed(parameter.substr(0, comma)).empty())
        return quoted(parameter) + " is not a parameter name, a comma and " + what;
    if (!parseActionInteger(parameter.substr(comma + 1)))
        return quoted(parameter.substr(comma + 1)) + " after the comma is not a whole number";
    return std::nullopt;
}

} // namespace

std::optional<std::string> checkActionParameter(ActionType type, std::string_view parameter) {
    switch (type) {
    case ActionType::GO_TO:
    case ActionType::LoadScene:
    case ActionType::ShowAd:
        return std::nullopt;
    case ActionType::ChangeBG: {
        const size_t comma = parameter.find(',');
        if (trimmed(parameter.substr(0, comma)).empty()) return std::string("names no background");
        if (comma != std::string_view::npos && !parseActionNumber(parameter.substr(comma + 1)))
            return quoted(parameter.substr(comma + 1)) + " after the comma is not a pan position such as 0.5";
        return std::nullopt;
    }
    case ActionType::ChangeClothes_scene:
        if (parameter.empty()) return std::nullopt;
        for (const std::string& part : splitActionParameter(parameter, ','))
            if (!parseActionInteger(part)) return quoted(part) + " is not a clothes number";
        return std::nullopt;
    case ActionType::StartClothes:
        if (parameter.empty() || parseActionInteger(parameter)) return std::nullopt;
        return quoted(parameter) + " is not a clothes number";
    case ActionType::MakeSound:
        if (trimmed(parameter).empty()) return std::string("names no sound");
        return std::nullopt;
    case ActionType::ChangeBGMusic:
        return std::nullopt;
    case ActionType::PanoramaTo: {
        const char separator = parameter.find(';') != std::string_view::npos ? ';' : ',';
        for (const std::string& part : splitActionParameter(parameter, separator))
            if (!parseActionNumber(part)) return quoted(part) + " is not a pan position such as -0.5";
        return std::nullopt;
    }
    case ActionType::UseItem:
    case ActionType::GetItem:
        if (trimmed(parameter).empty()) return std::string("names no item");
        return std::nullopt;
    case ActionType::FadeInOut:
        if (parameter.empty() || parseActionNumber(parameter)) return std::nullopt;
        return quoted(parameter) + " is not a number of seconds such as 0.5";
    case ActionType::SetParamVal:
        return checkNameAndInteger(parameter, "a value");
    case ActionType::DeltaParamVal:
        return checkNameAndInteger(parameter, "a change");
    }
    return std::string("is an action type this game does not know");
}

ActionReference referenceOf(ActionType type, std::string_view parameter) {
    switch (type) {
    case ActionType::ChangeBG: {
        return {ActionReference::Kind::Background,
                contentKey::withoutPng(std::string(parameter.substr(0, parameter.find(','))))};
    }
    case ActionType::MakeSound:
    case ActionType::ChangeBGMusic:
        if (trimmed(parameter).empty()) return {};
        return {ActionReference::Kind::Sound, std::string(parameter)};
    case ActionType::UseItem:
    case ActionType::GetItem:
        return {ActionReference::Kind::Item, std::string(parameter)};
    default:
        return {};
    }
}

} // namespace amorelle::tool
