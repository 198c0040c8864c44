#pragma once

#include "platform/Font.h"

namespace amorelle {

// A box the story draws an episode's text in, in canvas pixels: the scene builds its text objects
// from these, and the content check measures every text of every episode against them, with the same
// fonts and wrap, so a text that lint passes never runs out of its place.
struct TextPlace {
    float width;
    float height;
    int fontSize;
    FontStyle style;
};

namespace textPlace {
// The speech and thought bubble's line: lines, and the question over a choice.
inline constexpr TextPlace line{600, 300, 34, FontStyle::Regular};
// The label of an option's pill, and of the paid option's pill beside its price.
inline constexpr float optionPillWidth = 740;
inline constexpr float optionPillHeight = 110;
inline constexpr TextPlace option{optionPillWidth - 80, optionPillHeight, 36, FontStyle::Regular};
inline constexpr TextPlace paidOption{optionPillWidth - 210, optionPillHeight, 36, FontStyle::Regular};
// The chip that shows a parameter's change: its caption, a space and the signed change.
inline constexpr float reactionChipWidth = 420;
inline constexpr TextPlace reaction{reactionChipWidth - 32, 64, 28, FontStyle::Bold};
} // namespace textPlace

} // namespace amorelle
