#pragma once

#include "server/AdNetwork.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace amorelle {

class RequestManager;

// Shows the house advertisement full screen with a close button and says, when the player closes
// it, whether it ran its full time.
class HouseAdPresenter {
public:
    virtual ~HouseAdPresenter() = default;
    virtual void present(int64_t durationSeconds, std::function<void(bool ranFullTime)> closed) = 0;
};

// The desktop game's advertisement network: our own game server plays the network's part. The
// game asks the server to start an advertisement of the crystal or key unit, shows it, and reports
// its end; the server credits the reward once per advertisement and only after its duration, so the
// game holds no secret. Other units are shown for a short time and credit nothing on the server.
class HouseAdNetwork final : public AdNetwork {
public:
    static constexpr int64_t localAdSeconds = 5;

    HouseAdNetwork(RequestManager& requests, HouseAdPresenter& presenter, AdUnits units);

    void setTestDevices(const std::vector<std::string>&) override {}
    std::unique_ptr<Advertisement> createRewarded(const std::string& adUnit, const std::string& userId,
                                                  AdEvents events) override;
    std::unique_ptr<Advertisement> createInterstitial(const std::string& adUnit, AdEvents events) override;

private:
    RequestManager& requests_;
    HouseAdPresenter& presenter_;
    AdUnits units_;
};

} // namespace amorelle
