#pragma once

#include <string_view>

namespace amorelle {

class Scene;
class SceneSystem;

// The appearance editor: the heroine large on a soft background, previous and next at her sides, the
// four mode icons in a row at the bottom with apply or buy (and the price badge) above them, the top
// bar, and the story's bubble and choice list for the heroine's questions.
void buildSkinEditorScene(Scene& scene);
void registerSkinEditorScene(SceneSystem& scenes);

} // namespace amorelle
