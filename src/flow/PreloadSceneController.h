#pragma once

#include "platform/Component.h"
#include "platform/Routine.h"

namespace amorelle {

// The first scene's controller: after a second it starts the advertisement network and opens the
// catalogue menu "LoadEpisode" directly (the screen has nothing on it yet to fade).
class PreloadSceneController : public Component {
public:
    static constexpr float waitSeconds = 1;

protected:
    void start() override;

private:
    Routine startGame();
};

} // namespace amorelle
