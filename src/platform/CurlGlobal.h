#pragma once

namespace amorelle {

// libcurl's process-wide set-up, done once for every user of libcurl in the game.
void initialiseCurlOnce();

} // namespace amorelle
