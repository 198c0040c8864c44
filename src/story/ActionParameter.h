#pragma once

#include "server/wire/Result.h"
#include "story/DialogueActionInfo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

// Numbers read exactly as they stand, whatever the locale: "." as the decimal point, no spaces,
// nothing after the number.
std::optional<int32_t> parseActionInteger(std::string_view text);
std::optional<float> parseActionNumber(std::string_view text);
// The parts between the separators, empty parts included ("a,,b" gives three), as they stand.
std::vector<std::string> splitActionParameter(std::string_view text, char separator = ',');

// What an action's StringParametr says, read by the one grammar that playback, the panorama and the
// content check all use, so no parameter plays that the check refuses or the other way round. Numbers
// are read exactly as they stand, whatever the locale: "." as the decimal point, an optional sign,
// nothing after the number; spaces around a part or a name do not count.
struct ActionArguments {
    // The background, sound, music, item or parameter the action names, without surrounding spaces.
    std::string name;
    // Clothes numbers; the parameter's value or change as the one entry.
    std::vector<int32_t> whole;
    // The background's pan position (none or one), the panorama's positions, the fade's seconds
    // (none: the default hold).
    std::vector<float> numbers;
};

// The arguments of an action of this type, or the sentence saying what is wrong with the parameter.
Result<ActionArguments> readActionParameter(ActionType type, std::string_view parameter);

} // namespace amorelle
