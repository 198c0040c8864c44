#pragma once

#include <string_view>

namespace amorelle {

class GameObject;
class Scene;
class SceneSystem;

// The run's frame on the object that survives every switch: the content loader (the novel's picture, a
// plum strip with the tip line, the bar and the percentage; hidden) and the alert card (hidden), handed
// to the game manager and the alert presenter already on that object.
void buildFlowFrame(GameObject& services);

// The first scene: a plum screen with the logo while its controller waits.
void buildPreloadScene(Scene& scene);
void buildSettingsScene(Scene& scene);
void buildSimpleLoaderScene(Scene& scene);
void buildReportScene(Scene& scene);
void buildLoginAlertScene(Scene& scene);

// The first scene and the overlays of the game's frame.
void registerFlowScenes(SceneSystem& scenes);

} // namespace amorelle
