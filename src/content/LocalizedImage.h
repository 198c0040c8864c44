#pragma once

#include "platform/Component.h"
#include "platform/Sprite.h"

#include <memory>

namespace amorelle {

// Swaps the picture of the interface image on the same object for its English version when the game
// starts in any language but Russian. It reads the language once, at start, as the menus expect.
class LocalizedImage : public Component {
public:
    std::shared_ptr<Sprite> _EN_IMG;

protected:
    void start() override;
};

} // namespace amorelle
