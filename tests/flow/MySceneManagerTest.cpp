/*
 * Checks the list of additive overlays that the scene manager keeps beside the engine's scenes.
 * The list changes at the call, while the scenes themselves load and unload as frames run, so the
 * tests compare the two before and after frames. A counter connected to the status signal shows
 * when listeners are told.
 */
#include "flow/MySceneManager.h"

#include "platform/Engine.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class MySceneManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"settings", "ShowItem", "Main"})
            engine.scenes().registerScene(name, [](Scene& scene) { scene.createObject("Root"); });
        // The connection is kept in a member declared after the manager and the counter, so it is
        // destroyed before both.
        changed = manager.AdditStatusChanged.connect([this] { ++changes; });
    }

    Engine engine;
    MySceneManager manager{engine.scenes()};
    int changes = 0;
    Signal<>::Connection changed;
};

TEST_F(MySceneManagerTest, AnOverlayAskedForTwiceOpensOnce) {
    manager.loadSceneAdditive("settings");
    manager.loadSceneAdditive("settings");
    engine.runFrame();
    EXPECT_EQ(manager.addedScenes, (std::vector<std::string>{"settings"}));
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(engine.scenes().isLoaded("settings"));
}

// Each opening raises the event, giving 2. Closing the first overlay adds nothing because one is
// still open; closing the last makes it 3.
TEST_F(MySceneManagerTest, ClosingRaisesTheEventOnlyWhenTheLastOverlayGoes) {
    manager.loadSceneAdditive("settings");
    manager.loadSceneAdditive("ShowItem");
    engine.runFrame();
    EXPECT_EQ(changes, 2);
    manager.closeAdditiveScene("settings");
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(manager.isAdditiveClear());
    manager.closeAdditiveScene("ShowItem");
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(manager.isAdditiveClear());
    engine.runFrame();
    EXPECT_FALSE(engine.scenes().isLoaded("settings"));
    EXPECT_FALSE(engine.scenes().isLoaded("ShowItem"));
}

TEST_F(MySceneManagerTest, ClosingWhatIsNotOpenIsLoggedAndIgnored) {
    testing::LogCapture log;
    manager.closeAdditiveScene("settings");
    EXPECT_TRUE(log.contains("closeAdditiveScene=settings"));
    EXPECT_EQ(changes, 0);
}

// No frame runs between the two calls, so the scene has not arrived when it is closed. The load
// still has to be followed by an unload.
TEST_F(MySceneManagerTest, AnOverlayClosedWhileLoadingGoesAsSoonAsItArrives) {
    manager.loadSceneAdditive("settings");
    manager.closeAdditiveScene("settings");
    engine.runFrames(2);
    EXPECT_FALSE(engine.scenes().isLoaded("settings"));
    EXPECT_TRUE(manager.isAdditiveClear());
}

TEST_F(MySceneManagerTest, ASingleSwitchLeavesTheOverlayListAlone) {
    manager.loadSceneAdditive("settings");
    manager.loadSceneName("Main");
    engine.runFrame();
    EXPECT_TRUE(engine.scenes().isLoaded("Main"));
    EXPECT_EQ(manager.addedScenes, (std::vector<std::string>{"settings"}));
}

} // namespace
} // namespace amorelle
