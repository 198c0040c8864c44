#pragma once

#include "story/Condition.h"

#include <cstdint>
#include <string>

namespace amorelle {

// One option of a choice.
struct DialogueCaseVariant {
    // Key of the option's text: the episode text table, or the global table in the appearance editor.
    std::string text = "DefaultText";
    bool isPaid = false;
    // Picking the option adds reactParDelta to reactParName and shows the change.
    bool isReaction = false;
    // The option is drawn dimmed unless condition holds for condParName.
    bool isCondition = false;
    int32_t price = 0;
    std::string reactParName = "param_name";
    int32_t reactParDelta = 0;
    std::string condParName = "param_name";
    Condition condition;
};

} // namespace amorelle
