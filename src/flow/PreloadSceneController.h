#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace amorelle {

// The first scene's controller: it shows the logo, starts the advertisement network and opens the
// catalogue menu "LoadEpisode" behind black.
class PreloadSceneController : public Component {
public:
    // The logo is on screen for this long: enough to be seen, short enough that a returning player is
    // not kept from the menu.
    static constexpr float waitSeconds = 0.35f;
    // The dip to black the menu is loaded behind; quicker than a scene switch's fade, since nothing is
    // left behind on this screen.
    static constexpr float toBlackSeconds = 0.15f;

protected:
    void start() override;

private:
    Routine startGame();
};

} // namespace amorelle
