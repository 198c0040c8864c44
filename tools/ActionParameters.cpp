#include "ActionParameters.h"

#include "content/ContentKeys.h"
#include "story/ActionParameter.h"

namespace amorelle::tool {

std::optional<std::string> checkActionParameter(ActionType type, std::string_view parameter) {
    const Result<ActionArguments> read = readActionParameter(type, parameter);
    if (read) return std::nullopt;
    return read.error();
}

ActionReference referenceOf(ActionType type, std::string_view parameter) {
    const Result<ActionArguments> read = readActionParameter(type, parameter);
    if (!read) return {};
    switch (type) {
    case ActionType::ChangeBG:
        return {ActionReference::Kind::Background, contentKey::withoutPng(read->name)};
    case ActionType::MakeSound:
    case ActionType::ChangeBGMusic:
        if (read->name.empty()) return {};
        return {ActionReference::Kind::Sound, read->name};
    case ActionType::UseItem:
    case ActionType::GetItem:
        return {ActionReference::Kind::Item, read->name};
    default:
        return {};
    }
}

} // namespace amorelle::tool
