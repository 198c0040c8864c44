#pragma once

#include "platform/Component.h"

#include <functional>

namespace amorelle {

// The end-of-episode panel: asks for a rating after the first and after the third episode of a
// novel, once per installation each, and leads back to the menu, directly or through the
// end-of-episode reward.
class EpisodeEndedController : public Component {
public:
    // The rating request; the game shows nothing for it yet.
    std::function<void()> rateUS;

    // Records the request in the settings when it is due for this next-episode counter.
    static bool ratingRequestDue(int nextEpisode);

    // 0 goes back to the menu; any other code takes the end-of-episode reward on the way.
    void buttonClicked(int code);

protected:
    void start() override;
};

} // namespace amorelle
