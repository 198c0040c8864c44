/*
 * Checks tweens, which move a value from start to end over time as the engine runs frames. Each
 * tween is tied to an owner's lifetime and hands its current value to a setter, while the returned
 * handle configures, restarts and queries it. runFor() advances time in whole frames, so tests
 * compare loosely in the middle of a run and exactly only once it has passed its end. A finished
 * tween is removed unless keepAlive() was asked for, which decides whether a test can use its
 * handle again.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject& owner = engine.createObject("owner");

    // Runs from 0 to 1 and writes through a reference, so the variable passed in must live as long
    // as the tween can still be updated.
    TweenRef<float> tweenOf(float& value, float duration) {
        return engine.tweens().to<float>(owner.lifetime(), 0.0f, 1.0f, duration,
                                         [&value](float v) { value = v; });
    }
};

// After 0.25 of 0.5 seconds the value is about half. Another 0.3 passes the end, and the further
// second shows that completion does not fire again.
TEST_F(TweenTest, ReachesEndValueAfterDurationAndCompletesOnce) {
    float value = -1;
    int completions = 0;
    tweenOf(value, 0.5f).onComplete([&] { ++completions; });
    engine.runFor(0.25);
    EXPECT_NEAR(value, 0.5f, 0.05f);
    engine.runFor(0.3);
    EXPECT_FLOAT_EQ(value, 1.0f);
    engine.runFor(1.0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(engine.tweens().liveCount(), 0u) << "a tween not kept alive goes when it completes";
}

// The start value of -1 lies outside the tween's range and so shows that nothing was written. The
// run lasts from 0.4 to 0.6: at 0.35 it has not begun, at 0.45 it is about a quarter through, at
// 0.65 it is over.
TEST_F(TweenTest, DelayLeavesValueAloneUntilItPasses) {
    float value = -1;
    tweenOf(value, 0.2f).delay(0.4f);
    engine.runFor(0.35);
    EXPECT_FLOAT_EQ(value, -1) << "untouched during the delay";
    engine.runFor(0.1);
    EXPECT_GT(value, 0);
    EXPECT_LT(value, 1);
    engine.runFor(0.2);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, KeptAliveTweenRestartsAfterCompletingAndFiresOncePerRun) {
    float value = -1;
    int completions = 0;
    auto tween = tweenOf(value, 0.1f).keepAlive().onComplete([&] { ++completions; });
    engine.runFor(0.5);
    ASSERT_EQ(completions, 1);
    ASSERT_TRUE(tween.alive());

    tween.restart();
    EXPECT_FLOAT_EQ(value, 0) << "a restart puts the start value back at once";
    engine.runFor(0.5);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, RestartByIdTouchesEveryLiveTweenWithTheIdAndNoOther) {
    float a = 0, b = 0, other = 0;
    auto first = tweenOf(a, 0.1f).id("fadein").keepAlive();
    auto second = tweenOf(b, 0.1f).id("fadein").keepAlive();
    auto third = tweenOf(other, 0.1f).id("fadeout").keepAlive();
    engine.runFor(0.3);
    ASSERT_TRUE(first.isComplete() && second.isComplete() && third.isComplete());

    engine.tweens().restartById("fadein");
    EXPECT_TRUE(first.isPlaying());
    EXPECT_TRUE(second.isPlaying());
    EXPECT_FALSE(third.isPlaying());
    EXPECT_FLOAT_EQ(other, 1);
}

// Half of the run is left at the pause. The second spent paused does not count, so 0.6 more is
// enough to reach the end.
TEST_F(TweenTest, PauseAndPlayByIdHoldAndResume) {
    float value = 0;
    tweenOf(value, 1.0f).id("money_show");
    engine.runFor(0.5);
    engine.tweens().pauseById("money_show");
    const float held = value;
    engine.runFor(1.0);
    EXPECT_FLOAT_EQ(value, held);
    engine.tweens().playById("money_show");
    engine.runFor(0.6);
    EXPECT_FLOAT_EQ(value, 1);
}

TEST_F(TweenTest, TweenOfDestroyedObjectNeverCallsBack) {
    float value = -1;
    int completions = 0;
    auto tween = tweenOf(value, 0.5f).keepAlive().onComplete([&] { ++completions; });
    engine.runFor(0.1);
    owner.destroy();
    engine.runFrame(); // the object goes at the end of this frame
    // Taken after the frame in which the owner goes, since the tween may still write during that
    // frame.
    const float before = value;
    engine.runFor(1.0);
    EXPECT_FLOAT_EQ(value, before);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(tween.alive());
    tween.restart(); // a handle outliving its tween is harmless
    engine.tweens().restartById("");
    engine.runFor(0.1);
    EXPECT_FLOAT_EQ(value, before);
}

TEST_F(TweenTest, ChangedEndValueIsUsedOnTheNextRun) {
    float value = 0;
    auto tween = tweenOf(value, 0.1f).keepAlive();
    engine.runFor(0.2);
    // The restart writes the new start value 2 at once; the following run then ends at 3.
    tween.changeEndValue(3.0f).changeStartValue(2.0f).restart();
    EXPECT_FLOAT_EQ(value, 2);
    engine.runFor(0.2);
    EXPECT_FLOAT_EQ(value, 3);
}

TEST_F(TweenTest, OnCompleteMayRestartItsOwnTween) {
    float value = 0;
    int completions = 0;
    // Declared before it is assigned because the callback captures the handle by reference and
    // uses it later. The first run and two restarts make three completions, and they fit well into
    // one second at 0.1 each.
    TweenRef<float> tween;
    tween = tweenOf(value, 0.1f).onComplete([&] {
        if (++completions < 3) tween.restart();
    });
    engine.runFor(1.0);
    EXPECT_EQ(completions, 3);
    EXPECT_FALSE(tween.alive()) << "not kept alive: it goes after the last run";
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndInTheNextFrame) {
    float value = 0;
    tweenOf(value, 0);
    engine.runFrame();
    EXPECT_FLOAT_EQ(value, 1);
}

// The value at half time tells the curves apart: OutQuad gives 1 - 0.5 * 0.5 = 0.75, OutSine the
// sine of 45 degrees, 0.70711. Linear and InOutSine are symmetric and both pass 0.5.
struct EaseCase {
    Ease ease;
    float halfway;
};
class EaseShape : public ::testing::TestWithParam<EaseCase> {};

TEST_P(EaseShape, StartsAtZeroEndsAtOneAndPassesHalfwayAsItsCurve) {
    const EaseCase c = GetParam();
    EXPECT_NEAR(applyEase(c.ease, 0), 0, 1e-6);
    EXPECT_NEAR(applyEase(c.ease, 1), 1, 1e-6);
    EXPECT_NEAR(applyEase(c.ease, 0.5f), c.halfway, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Eases, EaseShape,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::OutQuad, 0.75f},
                                           EaseCase{Ease::OutSine, 0.70711f},
                                           EaseCase{Ease::InOutSine, 0.5f}));

// Both tolerances are a twentieth of the component's range: 0.2 of 4 and 0.05 of 1. At the end the
// comparison is exact, so the last update must give the end value itself and not a rounded sum.
TEST_F(TweenTest, VectorAndColourTweensInterpolateEveryComponent) {
    Vec3 position{};
    Color colour{};
    engine.tweens().to<Vec3>(owner.lifetime(), {0, 0, 0}, {2, 4, 6}, 0.5f,
                             [&](const Vec3& v) { position = v; });
    engine.tweens().to<Color>(owner.lifetime(), Color{0, 0, 0, 0}, Color{1, 1, 1, 1}, 0.5f,
                              [&](const Color& c) { colour = c; });
    engine.runFor(0.25);
    EXPECT_NEAR(position.y, 2, 0.2);
    EXPECT_NEAR(colour.a, 0.5, 0.05);
    engine.runFor(0.3);
    EXPECT_EQ(position, (Vec3{2, 4, 6}));
    EXPECT_EQ(colour, (Color{1, 1, 1, 1}));
}

} // namespace
} // namespace amorelle
