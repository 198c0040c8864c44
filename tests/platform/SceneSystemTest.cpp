/*
 * Tests loading, replacing and unloading scenes by name. A loadScene call only files a request:
 * the scene counts as loading until the next frame builds it, starts its objects and sends
 * sceneLoaded. The fixture registers four scenes whose builders each create one root object with a
 * probe. The tests then read what happened from three lists: the hooks in journal, and the scene
 * names in loaded and unloaded.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amorelle {
namespace {

// Records the hooks it gets, so tests see what a scene switch did to the objects.
class Probe : public Component {
public:
    explicit Probe(std::vector<std::string>& journal) : journal_(journal) {}

protected:
    void start() override { journal_.push_back(gameObject().name() + ".start"); }
    void onDestroy() override { journal_.push_back(gameObject().name() + ".destroy"); }

private:
    std::vector<std::string>& journal_;
};

class SceneSystemTest : public ::testing::Test {
protected:
    SceneSystemTest() {
        // The builders run long after this loop, so name is captured by copy; the string literals
        // it points to last for the whole program.
        for (const char* name : {"LoadEpisode", "Novel", "settings", "ShowItem"})
            scenes.registerScene(name, [this, name](Scene& scene) {
                scene.createObject(std::string(name) + "Root").addComponent<Probe>(journal);
            });
        scenes.sceneLoaded.connect([this](Scene& scene, LoadMode) { loaded.push_back(scene.name()); });
        scenes.sceneUnloaded.connect([this](const std::string& name) { unloaded.push_back(name); });
    }

    // Before the engine, which still calls the probes as it shuts down.
    std::vector<std::string> journal;
    std::vector<std::string> loaded;
    std::vector<std::string> unloaded;
    Engine engine;
    SceneSystem& scenes = engine.scenes();
};

TEST_F(SceneSystemTest, LoadCompletesInTheNextFrameWithANotification) {
    scenes.loadScene("LoadEpisode", LoadMode::Single);
    EXPECT_TRUE(scenes.isLoading("LoadEpisode"));
    EXPECT_FALSE(scenes.isLoaded("LoadEpisode"));
    engine.runFrame();
    EXPECT_TRUE(scenes.isLoaded("LoadEpisode"));
    EXPECT_EQ(loaded, std::vector<std::string>{"LoadEpisode"});
    EXPECT_EQ(journal, std::vector<std::string>{"LoadEpisodeRoot.start"});
}

TEST_F(SceneSystemTest, SingleSceneSwitchKeepsSurvivorsAndTakesOutTheRest) {
    GameObject& manager = engine.createObject("MyGameManager");
    manager.addComponent<Probe>(journal);
    // Moves the object out of its scene into the persistent one, which is where the test looks for
    // it after the switch.
    manager.dontDestroyOnLoad();
    // Both requests are completed in the same frame, in the order they were made, so the overlay
    // opens on top of the single scene and is not taken out by it.
    scenes.loadScene("LoadEpisode", LoadMode::Single);
    scenes.loadScene("settings", LoadMode::Overlay);
    engine.runFrame();
    // Clears what the first loads recorded, so that the counts below cover only the switch to
    // Novel.
    journal.clear();

    scenes.loadScene("Novel", LoadMode::Single);
    engine.runFrame();
    EXPECT_FALSE(scenes.isLoaded("LoadEpisode"));
    EXPECT_FALSE(scenes.isLoaded("settings"));
    EXPECT_TRUE(scenes.isLoaded("Novel"));
    EXPECT_NE(scenes.persistentScene().find("MyGameManager"), nullptr);
    // The entries are counted, not compared as a whole list, so the order in which the objects are
    // destroyed stays open.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "MyGameManager.destroy"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "LoadEpisodeRoot.destroy"), 1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "settingsRoot.destroy"), 1);
    EXPECT_EQ(&engine.createObject("late").scene(), scenes.find("Novel")) << "new objects join the new scene";
}

TEST_F(SceneSystemTest, OverlayClosedWhileLoadingIsUnloadedWhenItArrives) {
    scenes.loadScene("Novel", LoadMode::Single);
    engine.runFrame();
    scenes.loadScene("ShowItem", LoadMode::Overlay);
    // Unloading a scene that is still loading ends its loading state at once but does not cancel
    // the load. The scene still arrives and sends sceneLoaded, and is then unloaded with
    // sceneUnloaded, so listeners that pair the two stay balanced. Its objects are gone before
    // their start hook would run.
    scenes.unloadScene("ShowItem");
    EXPECT_FALSE(scenes.isLoading("ShowItem"));
    // Two frames leave room for the arrival and the unload to fall into different frames.
    engine.runFrames(2);
    EXPECT_FALSE(scenes.isLoaded("ShowItem"));
    EXPECT_TRUE(scenes.isLoaded("Novel"));
    EXPECT_EQ(loaded, (std::vector<std::string>{"Novel", "ShowItem"}));
    EXPECT_EQ(unloaded, std::vector<std::string>{"ShowItem"}) << "every load is matched by an unload";
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "ShowItemRoot.start"), 0) << "never ran";
}

TEST_F(SceneSystemTest, OverlaysUnloadByNameAndDrawAboveTheirSceneWithSurvivorsOnTop) {
    scenes.loadScene("Novel", LoadMode::Single);
    scenes.loadScene("settings", LoadMode::Overlay);
    scenes.loadScene("ShowItem", LoadMode::Overlay);
    engine.runFrame();
    std::vector<std::string> order;
    for (Scene* scene : scenes.scenesInOrder()) order.push_back(scene->name());
    // The list runs from the bottom to the top: the single scene, then the overlays in the order
    // they were loaded, then the persistent scene.
    EXPECT_EQ(order, (std::vector<std::string>{"Novel", "settings", "ShowItem", "DontDestroyOnLoad"}));

    scenes.unloadScene("settings");
    engine.runFrame();
    EXPECT_FALSE(scenes.isLoaded("settings"));
    EXPECT_TRUE(scenes.isLoaded("ShowItem"));
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "settingsRoot.destroy"), 1);
}

TEST_F(SceneSystemTest, UnknownScenesAreRefusedWithALogLine) {
    testing::LogCapture log;
    scenes.loadScene("Nowhere", LoadMode::Single);
    scenes.unloadScene("Nowhere");
    // A frame is what completes pending loads, so a loaded list that is still empty afterwards
    // shows that the refused request left nothing behind.
    engine.runFrame();
    EXPECT_TRUE(log.contains("no scene is called Nowhere"));
    EXPECT_TRUE(loaded.empty());
}

TEST_F(SceneSystemTest, BuilderMayAskForAnotherLoadWhichWaitsForTheNextFrame) {
    // This builder runs inside the frame that completes "first", so its request comes in while
    // loads are being carried out. It is held for the next frame: the first runFrame builds
    // "first", the second builds Novel.
    scenes.registerScene("first", [this](Scene&) { scenes.loadScene("Novel", LoadMode::Overlay); });
    scenes.loadScene("first", LoadMode::Single);
    engine.runFrame();
    EXPECT_FALSE(scenes.isLoaded("Novel"));
    engine.runFrame();
    EXPECT_TRUE(scenes.isLoaded("Novel"));
}

} // namespace
} // namespace amorelle
