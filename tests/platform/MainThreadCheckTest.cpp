/*
 * Checks that changing objects, components, scenes or tweens from another thread stops a debug
 * build with a message naming the change. Each case is a function that makes one such change to a
 * small prepared stage, run on a worker inside a death test. The last test makes several of these
 * changes by posting them to the main-thread queue, where they run in a frame and succeed.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace amorelle {
namespace {

// What a worker might reach into: objects, a scene to load and a tween.
struct Stage {
    // References into the engine, so a stage must not be used after its engine is gone.
    Engine& engine;
    GameObject& object;
    GameObject& shelf;
    TweenRef<float> tween;
};

// The scene is registered because loading needs a known name, and the tween is tied to the life of
// the box.
Stage makeStage(Engine& engine) {
    GameObject& object = engine.createObject("box");
    GameObject& shelf = engine.createObject("shelf");
    engine.scenes().registerScene("Other", [](Scene&) {});
    TweenRef<float> tween =
        engine.tweens().to<float>(object.lifetime(), 0.0f, 1.0f, 1.0f, [](const float&) {});
    return {engine, object, shelf, tween};
}

struct OffThreadCase {
    const char* name;
    std::function<void(Stage&)> change;
    // EXPECT_DEATH matches this as a regular expression against what the dying process wrote to
    // stderr.
    const char* logged;
};

class ChangedOffTheMainThread : public ::testing::TestWithParam<OffThreadCase> {};

TEST_P(ChangedOffTheMainThread, StopsTheProgramNamingTheChange) {
#ifdef NDEBUG
    // Returns from the test, so the death check below is not reached in builds where the program
    // would live on.
    GTEST_SKIP() << "the check is built into debug builds only";
#endif
    // The child process runs the test binary anew instead of continuing from a fork, which suits a
    // statement that starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const OffThreadCase& c = GetParam();
    // The statement runs in the child, so engine and stage are made inside it and the parent is
    // left untouched. Log lines must be echoed to stderr there, or there would be no message to
    // match.
    EXPECT_DEATH(
        {
            Log::setEchoToStderr(true);
            Engine engine;
            Stage stage = makeStage(engine);
            std::thread worker([&] { c.change(stage); });
            worker.join();
        },
        c.logged);
}

// The stage gives no tween the id "fadein", so that case also shows that the thread check does not
// depend on a tween being found.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedOffTheMainThread,
    ::testing::Values(OffThreadCase{"SetActive", [](Stage& s) { s.object.setActive(false); },
                                    "an object was shown or hidden off the main thread"},
                      OffThreadCase{"CreateChild", [](Stage& s) { s.object.createChild("child"); },
                                    "an object was made off the main thread"},
                      OffThreadCase{"CreateObject", [](Stage& s) { s.engine.createObject("other"); },
                                    "an object was made off the main thread"},
                      OffThreadCase{"SetParent", [](Stage& s) { s.object.setParent(&s.shelf); },
                                    "an object was moved to another parent off the main thread"},
                      OffThreadCase{"AddComponent", [](Stage& s) { s.object.addComponent<Component>(); },
                                    "a component was added off the main thread"},
                      OffThreadCase{"Destroy", [](Stage& s) { s.object.destroy(); },
                                    "an object was destroyed off the main thread"},
                      OffThreadCase{"LoadScene",
                                    [](Stage& s) { s.engine.scenes().loadScene("Other", LoadMode::Overlay); },
                                    "a scene load was asked for off the main thread"},
                      OffThreadCase{"MakeTween",
                                    [](Stage& s) {
                                        s.engine.tweens().to<float>(s.object.lifetime(), 0.0f, 1.0f, 1.0f,
                                                                    [](const float&) {});
                                    },
                                    "a tween was made off the main thread"},
                      OffThreadCase{"PauseTween", [](Stage& s) { s.tween.pause(); },
                                    "a tween was changed off the main thread"},
                      OffThreadCase{"RestartTweensById",
                                    [](Stage& s) { s.engine.tweens().restartById("fadein"); },
                                    "tweens were changed by id off the main thread"}),
    [](const ::testing::TestParamInfo<OffThreadCase>& info) { return std::string(info.param.name); });

TEST(MainThreadCheck, TheSameChangesPostedThroughTheMainThreadQueueRunInTheNextFrame) {
    Engine engine;
    Stage stage = makeStage(engine);
    std::thread worker([&] {
        // The worker only queues the function. Its captures are references to locals of this test,
        // which outlive the frames that run it.
        engine.mainThread().post([&] {
            stage.object.setActive(false);
            stage.object.createChild("child");
            stage.tween.pause();
            engine.scenes().loadScene("Other", LoadMode::Overlay);
        });
    });
    // Joined first, so the post is certain to be in the queue before the first frame.
    worker.join();
    // The changes run within these frames, on this thread. The second frame leaves room for the
    // scene load, which is asked for while the first is under way.
    engine.runFrames(2);
    EXPECT_FALSE(stage.object.activeSelf());
    EXPECT_EQ(stage.object.childCount(), 1u);
    EXPECT_FALSE(stage.tween.isPlaying());
    EXPECT_TRUE(engine.scenes().isLoaded("Other"));
}

} // namespace
} // namespace amorelle
