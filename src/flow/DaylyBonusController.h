#pragma once

#include "platform/Component.h"

#include <cstdint>

namespace amorelle {

class FREE_COINS_UI;
class Text;

// The daily bonus overlay: the number of bonuses taken so far and the claim of today's.
class DaylyBonusController : public Component {
public:
    // Set in the scene.
    Text* dayCount = nullptr;
    FREE_COINS_UI* timerDaily = nullptr;
    int32_t curDay = 0;

    // 1 claims the bonus, 0 closes the overlay.
    void buttonTaped(int code);

protected:
    void start() override;
};

} // namespace amorelle
