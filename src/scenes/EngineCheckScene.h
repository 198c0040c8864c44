#pragma once

#include <string_view>

namespace amorelle {

class Scene;
class SceneSystem;

// A scene that shows every drawing feature of the engine at once: a background sprite, a half-transparent
// sprite over it, English and Russian text wrapped in a card, and a button that counts its presses.
// The game opens it until its own scenes exist.
void buildEngineCheckScene(Scene& scene);
void registerEngineCheckScene(SceneSystem& scenes);

} // namespace amorelle
