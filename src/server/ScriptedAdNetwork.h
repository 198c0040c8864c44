#pragma once

#include "server/AdNetwork.h"
#include "server/LocalNotifications.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

// An advertisement network for tests and headless runs: each advertisement plays the next scripted
// outcome at once, in the order a real network reports its events.
class ScriptedAdNetwork final : public AdNetwork {
public:
    enum class Outcome {
        LoadFailure,
        ShowFailure,
        ClosedEarly,
        Reward,           // the reward, then the close
        RewardAfterClose, // the close first: the reward event then finds nobody waiting
        NoAdvertisement,  // the network makes no advertisement object
    };
    struct Created {
        std::string adUnit;
        std::string userId;
        bool rewarded = false;
    };

    // Outcomes still to play; an advertisement with none left fails to load.
    void script(Outcome outcome, std::optional<double> amount = std::nullopt) {
        script_.push_back({outcome, amount});
    }

    void setTestDevices(const std::vector<std::string>& devices) override { testDevices = devices; }
    std::unique_ptr<Advertisement> createRewarded(const std::string& adUnit, const std::string& userId,
                                                  AdEvents events) override;
    std::unique_ptr<Advertisement> createInterstitial(const std::string& adUnit, AdEvents events) override;

    std::vector<Created> created;
    std::vector<std::string> testDevices;

private:
    struct Step {
        Outcome outcome;
        std::optional<double> amount;
    };
    std::unique_ptr<Advertisement> make(Created created, AdEvents events);

    std::deque<Step> script_;
};

// Local notifications kept in memory, for tests.
class RecordingNotifications final : public LocalNotifications {
public:
    struct Scheduled {
        std::string title;
        std::string text;
        int64_t delaySeconds = 0;
    };
    void cancelAll() override {
        scheduled.clear();
        ++cancels;
    }
    void schedule(const std::string& title, const std::string& text, int64_t delaySeconds) override {
        scheduled.push_back({title, text, delaySeconds});
    }
    std::vector<Scheduled> scheduled;
    int cancels = 0;
};

} // namespace amorelle
