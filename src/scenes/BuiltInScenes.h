#pragma once

#include <string_view>

namespace amorelle {

class SceneSystem;

// Every scene the game can open by name, registered with the engine.
void registerBuiltInScenes(SceneSystem& scenes);
// The scene the game opens when the command line names none.
std::string_view defaultSceneName();

} // namespace amorelle
