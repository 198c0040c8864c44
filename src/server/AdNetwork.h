#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

// What one advertisement tells its owner, always on the main thread. Any handler may be empty.
struct AdEvents {
    std::function<void()> loaded;
    std::function<void()> failedToLoad;
    std::function<void()> opening;
    std::function<void()> failedToShow;
    // The reward's amount as the network reports it; nothing when it sent no reward data.
    std::function<void(std::optional<double>)> earnedReward;
    std::function<void()> closed;
};

class Advertisement {
public:
    virtual ~Advertisement() = default;
    virtual void load() = 0;
    virtual void show() = 0;
};

// The identifiers of the advertisement units and the test devices: installation settings.
struct AdUnits {
    std::string freeKey = "keys";
    std::string crystals = "crystals";
    std::string episodeEnded = "episode";
    std::string interstitial = "interstitial";
    std::vector<std::string> testDevices;
};

// The advertisement network the game shows rewarded and interstitial advertisements through.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual void setTestDevices(const std::vector<std::string>& devices) = 0;
    // A rewarded advertisement verified on the server side for the given player; nothing when the
    // network cannot make one.
    virtual std::unique_ptr<Advertisement> createRewarded(const std::string& adUnit,
                                                          const std::string& userId, AdEvents events) = 0;
    virtual std::unique_ptr<Advertisement> createInterstitial(const std::string& adUnit, AdEvents events) = 0;
};

} // namespace amorelle
