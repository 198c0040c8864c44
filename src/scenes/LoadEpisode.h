#pragma once

#include <string_view>

namespace amorelle {

class Scene;
class SceneSystem;

// The catalogue menu: the top bar with the balances and the gear, the resume panel at the top of the
// scroll, the novels as tall tiles in two columns, and the detail panel with play and restart that the
// tapped tile's picture flies into.
void buildLoadEpisodeScene(Scene& scene);
void registerLoadEpisodeScene(SceneSystem& scenes);

} // namespace amorelle
