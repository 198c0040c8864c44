#pragma once

namespace amorelle {

// What the game tells or offers at most once a run. Each first...() answers true the first time it is
// asked in a run and marks the thing as done, so the caller shows it then and never again.
class RunFlags {
public:
    bool loginALertShowed() const { return loginAlert_; }
    bool popapShowed() const { return popap_; }
    bool dailyBonusOffered() const { return dailyBonus_; }
    // The player has been told this run that the stories could not be had.
    bool contentMissingTold() const { return contentMissing_; }

    bool firstLoginAlert() { return first(loginAlert_); }
    bool firstPopap() { return first(popap_); }
    bool firstDailyBonusOffer() { return first(dailyBonus_); }
    bool firstContentMissing() { return first(contentMissing_); }

    // The next run starts with nothing told (a test plays several runs with one manager).
    void newRun() { *this = RunFlags(); }

private:
    static bool first(bool& done) {
        if (done) return false;
        done = true;
        return true;
    }

    bool loginAlert_ = false;
    bool popap_ = false;
    bool dailyBonus_ = false;
    bool contentMissing_ = false;
};

} // namespace amorelle
