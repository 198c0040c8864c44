#pragma once

#include <cstdint>

namespace amorelle {

// How a branch or an option compares a story parameter with a condition's key.
enum class ConditionEnum : int32_t { equal = 0, larger = 1, less = 2 };

struct Condition {
    int32_t key = 0;
    ConditionEnum cond = ConditionEnum::equal;

    Condition() = default;
    explicit Condition(int32_t conditionKey) : key(conditionKey) {}

    // A comparison value outside the three known ones comes from content we do not understand,
    // so it never holds rather than guessing.
    bool holds(int32_t value) const {
        switch (cond) {
        case ConditionEnum::equal:
            return value == key;
        case ConditionEnum::larger:
            return value > key;
        case ConditionEnum::less:
            return value < key;
        }
        return false;
    }
};

} // namespace amorelle
