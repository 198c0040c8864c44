#pragma once

#include "story/DialogueActionInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle::tool {

// What an action's parameter names, once it has been checked against the form its action expects.
struct ActionReference {
    enum class Kind { None, Background, Sound, Item };
    Kind kind = Kind::None;
    std::string name;
};

// Checks an action's StringParametr with playback's own reading of it. Gives the sentence saying what
// is wrong, or nothing when it plays.
std::optional<std::string> checkActionParameter(ActionType type, std::string_view parameter);

// The background, sound or item an action names (a background without its ".png"), if any.
ActionReference referenceOf(ActionType type, std::string_view parameter);

// The story parameter an action sets or changes, read as playback reads it.
struct ParameterSet {
    std::string name;
    int32_t number = 0;
    // The number is added to the parameter's value rather than put in its place.
    bool change = false;
};
// None for an action of a type that sets no parameter, or whose parameter playback skips.
std::optional<ParameterSet> parameterSetBy(ActionType type, std::string_view parameter);

} // namespace amorelle::tool
