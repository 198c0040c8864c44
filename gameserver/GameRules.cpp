#include "GameRules.h"

namespace amorelle::gameserver::rules {

int64_t freeKeysDue(int64_t keys, int64_t lastKeyAt, int64_t now) {
    int64_t need = freeKeyCeiling - keys;
    if (need <= 0) return 0;
    int64_t remaining = lastKeyAt + keyTimerSeconds - now;
    if (remaining <= 0) return need;
    if (remaining <= halfKeyTimerSeconds) return 1;
    return 0;
}

int64_t dailyRewardForDay(int64_t day) {
    if (day >= 0 && day <= 5) return 5;
    if (day == 6) return 60;
    return 0;
}

bool takeAd(AdWindow& window, int64_t limit, int64_t now) {
    if (window.count >= limit) {
        if (now < window.startAt + dayWindowSeconds) return false;
        window.count = 0;
    }
    // Two advertisements of one kind at least 5 s apart: a second one sooner is a replay or a
    // client that does not wait for the first to end.
    if (window.count > 0 && now < window.lastAt + adGapSeconds) return false;
    if (window.count == 0) window.startAt = now;
    window.lastAt = now;
    ++window.count;
    return true;
}

} // namespace amorelle::gameserver::rules
