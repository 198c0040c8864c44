#pragma once

#include "platform/Routine.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace amorelle {

// What the catalogue menu waits for before it shows itself: the configuration (asking for no update),
// the catalogue, the novels' texts and the log-in, answering in any order; the help timer for a log-in that
// never answers; and the start-up's trace, which the help sends as a report. Once shown, the menu is not
// shown again.
class MenuReadiness {
public:
    bool listGeted() const { return listGeted_; }
    bool localGeted() const { return localGeted_; }
    bool loginNeeded() const { return loginNeeded_; }
    // The menu has been shown (or told the player why there is nothing to show).
    bool handelerOked() const { return handelerOked_; }
    const std::string& loginFlow() const { return loginFlow_; }

    void trace(std::string_view step) { loginFlow_ += step; }
    void configArrived() { configGeted_ = true; }
    void catalogueArrived() { listGeted_ = true; }
    void textsArrived() { localGeted_ = true; }
    void loginStarted() { loginNeeded_ = true; }
    void loginAnswered() { loginNeeded_ = false; }
    // Traces the check, and whether the menu is to be shown now: everything is in, the player is
    // logged in (`loggedIn`: or plays without an account), and it has not been shown.
    bool dueToShow(bool loggedIn);
    void shown() { handelerOked_ = true; }

    // The help timer runs from the start-up until the menu is shown or blocked.
    bool helpTimerRunning() const { return helpTimer_.has_value(); }
    void helpTimerStarted(RoutineId timer) { helpTimer_ = timer; }
    // The timer to stop, if it still runs; it counts as stopped from now on.
    std::optional<RoutineId> stopHelpTimer() { return std::exchange(helpTimer_, std::nullopt); }

private:
    bool configGeted_ = false;
    bool listGeted_ = false;
    bool localGeted_ = false;
    bool loginNeeded_ = false;
    bool handelerOked_ = false;
    std::string loginFlow_;
    std::optional<RoutineId> helpTimer_;
};

} // namespace amorelle
