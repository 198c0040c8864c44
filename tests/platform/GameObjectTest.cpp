/*
 * Tests the life of game objects and components as the engine runs frames. Journal writes its
 * lifecycle hooks to a log shared with the fixture, as object name, dot, hook, and counts updates
 * apart, so a test can compare the order of hooks exactly. Adding a component to an active object
 * runs awake and enable; start and update wait for a frame, and a destroyed object goes when the
 * frame ends. Tests therefore change the tree, run frames, then look at the log.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace amorelle {
namespace {

class Journal : public Component {
public:
    explicit Journal(std::vector<std::string>& log) : log_(log) {}
    int updates = 0;

protected:
    void awake() override { note("awake"); }
    void onEnable() override { note("enable"); }
    void start() override { note("start"); }
    void update(float) override { ++updates; }
    void onDisable() override { note("disable"); }
    void onDestroy() override { note("destroy"); }

private:
    void note(const char* hook) { log_.push_back(gameObject().name() + "." + hook); }
    std::vector<std::string>& log_;
};

class GameObjectTest : public ::testing::Test {
protected:
    std::vector<std::string> log; // outlives the engine, which calls the journals as it shuts down
    Engine engine;
};

TEST_F(GameObjectTest, HooksRunInLifecycleOrder) {
    GameObject& object = engine.createObject("bubble");
    Journal& journal = object.addComponent<Journal>(log);
    engine.runFrames(2);
    // The object lives until the next frame ends, so journal can still be read on the line below
    // but not after runFrame.
    object.destroy();
    EXPECT_EQ(journal.updates, 2);
    engine.runFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"bubble.awake", "bubble.enable", "bubble.start",
                                             "bubble.disable", "bubble.destroy"}));
}

TEST_F(GameObjectTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesChildren) {
    GameObject& parent = engine.createObject("panel");
    GameObject& child = parent.createChild("button");
    child.addComponent<Journal>(log);
    // Taken while the child exists: after the frame the child reference is dead, and only the
    // watch can be asked.
    const Lifetime::Watch childLife = child.lifetime();

    parent.destroy();
    EXPECT_TRUE(childLife.alive()) << "still there until the frame ends";
    EXPECT_EQ(parent.find("button"), &child);
    engine.runFrame();
    EXPECT_FALSE(childLife.alive());
    EXPECT_EQ(engine.scenes().activeScene().find("panel"), nullptr);
    EXPECT_EQ(log.back(), "button.destroy");
    EXPECT_EQ(std::count(log.begin(), log.end(), "button.start"), 0)
        << "no update for an object on its way out";
}

TEST_F(GameObjectTest, ActiveFlagFollowsTheHierarchy) {
    GameObject& parent = engine.createObject("menu");
    GameObject& child = parent.createChild("tile");
    Journal& journal = child.addComponent<Journal>(log);
    // The child's own flag stays true; it is inactive through the parent, and the journal gets its
    // one disable here.
    parent.setActive(false);
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_FALSE(journal.isActiveAndEnabled());
    engine.runFrames(3);
    EXPECT_EQ(journal.updates, 0);

    // Already inactive through the parent, so this gives no second disable.
    child.setActive(false);
    parent.setActive(true);
    EXPECT_FALSE(child.activeInHierarchy()) << "its own flag still holds it";
    child.setActive(true);
    engine.runFrame();
    EXPECT_EQ(journal.updates, 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "tile.disable"), 1);
    // Once when the journal was added and once when both flags were true again.
    EXPECT_EQ(std::count(log.begin(), log.end(), "tile.enable"), 2);
}

TEST_F(GameObjectTest, ReparentingKeepsObjectAndRefusesCycles) {
    GameObject& a = engine.createObject("a");
    GameObject& b = engine.createObject("b");
    GameObject& c = a.createChild("c");
    c.setParent(&b);
    EXPECT_EQ(c.parent(), &b);
    EXPECT_EQ(a.childCount(), 0u);
    EXPECT_EQ(b.find("c"), &c);
    // c is now under b, so putting b under c would close a loop.
    EXPECT_THROW(b.setParent(&c), std::logic_error);
}

TEST_F(GameObjectTest, WorldPositionComposesParentsScaleAndOffset) {
    GameObject& parent = engine.createObject("stage");
    parent.transform().setLocalPosition({1, 2, 0});
    parent.transform().setLocalScale({2, 2, 1});
    GameObject& child = parent.createChild("hero");
    child.transform().setLocalPosition({1, 1, 0});
    // Parent position plus parent scale times local position: 1 + 2 * 1 = 3 and 2 + 2 * 1 = 4.
    EXPECT_EQ(child.transform().position(), (Vec3{3, 4, 0}));
    child.transform().setPosition({5, 6, 0});
    // The reverse: (5 - 1) / 2 = 2 and (6 - 2) / 2 = 2.
    EXPECT_EQ(child.transform().localPosition(), (Vec3{2, 2, 0}));
}

TEST_F(GameObjectTest, LateCallbackToADestroyedReceiverIsDropped) {
    GameObject& object = engine.createObject("alert");
    Journal& receiver = object.addComponent<Journal>(log);
    int calls = 0;
    // The callback is tied to the receiver's lifetime: the first answer gets through, the one
    // after the destroying frame does nothing.
    auto answer = guarded(receiver.lifetime(), [&](bool) { ++calls; });
    answer(true);
    object.destroy();
    engine.runFrame();
    answer(true);
    EXPECT_EQ(calls, 1);
}

TEST_F(GameObjectTest, ComponentAddedDuringAFrameStartsInTheNext) {
    struct Spawner : Component {
        std::vector<std::string>* log;
        Journal* spawned = nullptr;
        void update(float) override {
            if (!spawned) spawned = &gameObject().addComponent<Journal>(*log);
        }
    };
    GameObject& object = engine.createObject("spawner");
    Spawner& spawner = object.addComponent<Spawner>();
    // Set before the first frame, since update dereferences it.
    spawner.log = &log;
    engine.runFrame();
    ASSERT_NE(spawner.spawned, nullptr);
    // Added in the middle of the frame, the journal is not updated until the next one.
    EXPECT_EQ(spawner.spawned->updates, 0);
    engine.runFrame();
    EXPECT_EQ(spawner.spawned->updates, 1);
}

TEST_F(GameObjectTest, FocusChangesReachOnlyLiveComponents) {
    struct Focus : Component {
        std::vector<bool> seen;
        void onApplicationFocus(bool focused) override { seen.push_back(focused); }
    };
    Focus& live = engine.createObject("live").addComponent<Focus>();
    GameObject& sleeping = engine.createObject("sleeping");
    Focus& off = sleeping.addComponent<Focus>();
    // Switched off before the focus changes, so off must see neither.
    sleeping.setActive(false);
    engine.setApplicationFocus(false);
    engine.setApplicationFocus(true);
    EXPECT_EQ(live.seen, (std::vector<bool>{false, true}));
    EXPECT_TRUE(off.seen.empty());
}

} // namespace
} // namespace amorelle
