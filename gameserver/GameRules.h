#pragma once

#include <cstdint>

namespace amorelle::gameserver {

// The timers and tables of the free rewards. The game runs the same rules for its display; the
// server's answer is the one that counts.
namespace rules {

inline constexpr int64_t keyTimerSeconds = 28800;     // free keys up to two after 8 hours
inline constexpr int64_t halfKeyTimerSeconds = 14410; // one key once 4 hours (less 10 s) have passed
inline constexpr int64_t freeKeyCeiling = 2;
inline constexpr int64_t adGapSeconds = 5;
inline constexpr int64_t dayWindowSeconds = 86400;
// The game asks for the daily bonus once fewer than 5 s of its day remain; its clock estimate
// comes from whole-second headers, so the server grants it with the same tolerance.
inline constexpr int64_t dailyToleranceSeconds = 5;

// Keys granted by the key timer for a balance and the time since the last key event.
int64_t freeKeysDue(int64_t keys, int64_t lastKeyAt, int64_t now);

// Crystals of the daily bonus by the number of bonuses claimed before.
int64_t dailyRewardForDay(int64_t day);

// The day window of one kind of rewarded advertisement.
struct AdWindow {
    int64_t count = 0;   // advertisements watched in the window
    int64_t lastAt = 0;  // the last one
    int64_t startAt = 0; // the window's start
};

// Applies one watched advertisement to the window when the rules allow it; false leaves the
// window untouched. A full window opens again once its day is over.
bool takeAd(AdWindow& window, int64_t limit, int64_t now);

} // namespace rules
} // namespace amorelle::gameserver
