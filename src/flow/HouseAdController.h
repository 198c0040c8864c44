#pragma once

#include "platform/Component.h"
#include "server/HouseAdNetwork.h"

#include <cstdint>
#include <functional>

namespace amorelle {

class Text;

// Opens the house advertisement as the overlay "houseAd" over whatever is on screen.
class HouseAdScreen final : public HouseAdPresenter {
public:
    void present(int64_t durationSeconds, std::function<void(bool ranFullTime)> closed) override;
};

// The house advertisement's overlay: a countdown of the advertisement's time and a close button,
// which may be pressed at any time; closed early, the advertisement earns nothing.
class HouseAdController : public Component {
public:
    // Set in the scene.
    Text* countdown = nullptr;

    void closeTaped();
    float secondsLeft() const;

    // What the overlay shows next, handed over by the screen.
    static void setPending(int64_t durationSeconds, std::function<void(bool)> closed);

protected:
    void start() override;
    void update(float deltaSeconds) override;

private:
    void showCountdown();

    float duration_ = 0;
    float elapsed_ = 0;
    std::function<void(bool)> closed_;
};

} // namespace amorelle
