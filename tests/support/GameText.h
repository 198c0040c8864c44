#pragma once

#include "platform/Localization.h"

#include <string>

namespace amorelle::testing {

// A text of the game as the player reads it, by its localization key.
inline std::string text(const char* key) {
    return Localization::instance().getText(key);
}

} // namespace amorelle::testing
