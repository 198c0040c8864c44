/*
 * Drives a veil image through a simulated engine and checks when requests to go black or clear are
 * answered, how the alpha moves and when the veil takes presses. The fixture builds one canvas
 * with a child image and counts answers through two callbacks, so a test makes requests, advances
 * time with runFor and reads the counters. The fade begins black, which is why tests that need a
 * clear start call clearFully first.
 */
#include "story/Fade.h"

#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class FadeTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, and each reference below is obtained from an
    // object created above it, so the engine has to stay first.
    Engine engine;
    GameObject& canvas = engine.createObject("canvas");
    GameObject& veil = canvas.createChild("black");
    Image& black = veil.addComponent<Image>();
    fade& screenFade = canvas.addComponent<fade>();
    int blackAnswers = 0;
    int clearAnswers = 0;

    FadeTest() {
        canvas.addComponent<Canvas>();
        veil.addRectTransform();
        // The image starts transparent, so the alpha of 1 expected by the first test must come
        // from the fade during the first frame and not from this setup.
        black.color = {0, 0, 0, 0};
        screenFade.backImag = &black;
        engine.runFrame();
    }
    std::function<void()> countBlack() {
        return [this] { ++blackAnswers; };
    }
    std::function<void()> countClear() {
        return [this] { ++clearAnswers; };
    }
    void clearFully() {
        screenFade.MakeAllBlack(false, nullptr);
        // Longer than a whole fade: the tests below find one still running after 0.25 to 0.3
        // seconds and finished by 0.55.
        engine.runFor(0.6);
        ASSERT_FALSE(screenFade.Faded());
    }
};

TEST_F(FadeTest, StartsBlackSoTheFirstRequestToBlackAnswersAtOnce) {
    EXPECT_TRUE(screenFade.Faded());
    EXPECT_FLOAT_EQ(black.color.a, 1);
    screenFade.MakeAllBlack(true, countBlack());
    EXPECT_EQ(blackAnswers, 1);
}

TEST_F(FadeTest, FirstRequestToClearFadesInAndCountsAsFadedUntilItEnds) {
    screenFade.MakeAllBlack(false, countClear());
    engine.runFor(0.1);
    EXPECT_GT(black.color.a, fade::pressesPassAlpha);
    EXPECT_TRUE(black.raycastTarget) << "no press reaches the scene while it is mostly dark";
    EXPECT_TRUE(screenFade.holdsPresses());
    engine.runFor(0.15);
    EXPECT_TRUE(screenFade.Faded());
    EXPECT_GT(black.color.a, 0);
    EXPECT_LT(black.color.a, fade::pressesPassAlpha);
    EXPECT_EQ(clearAnswers, 0);
    EXPECT_FALSE(black.raycastTarget) << "the scene showing through more than half takes presses";
    EXPECT_FALSE(screenFade.holdsPresses());
    engine.runFor(0.3);
    EXPECT_FALSE(screenFade.Faded());
    EXPECT_FLOAT_EQ(black.color.a, 0);
    EXPECT_EQ(clearAnswers, 1);
    EXPECT_FALSE(black.raycastTarget) << "the clear veil lets presses through";
    engine.runFor(1);
    EXPECT_EQ(clearAnswers, 1);
}

TEST_F(FadeTest, RequestToBlackCountsAsFadedAtOnceAndAnswersWhenBlack) {
    clearFully();
    screenFade.MakeAllBlack(true, countBlack());
    EXPECT_TRUE(screenFade.Faded());
    engine.runFor(0.3);
    EXPECT_EQ(blackAnswers, 0);
    engine.runFor(0.25);
    EXPECT_FLOAT_EQ(black.color.a, 1);
    EXPECT_EQ(blackAnswers, 1);
}

TEST_F(FadeTest, RequestInTheDirectionAlreadyTakenAnswersAtOnceAndTheReplacedResponseIsNeverCalled) {
    screenFade.MakeAllBlack(false, countClear());
    engine.runFor(0.2);
    int second = 0;
    screenFade.MakeAllBlack(false, [&] { ++second; });
    // No frame runs between the request and this check, so the answer has to come from inside the
    // MakeAllBlack call.
    EXPECT_EQ(second, 1) << "already clearing: answered at once";
    engine.runFor(1);
    EXPECT_EQ(clearAnswers, 0) << "replaced by the newer request";
    EXPECT_FALSE(screenFade.Faded());

    screenFade.MakeAllBlack(true, countBlack());
    screenFade.MakeAllBlack(true, countBlack());
    EXPECT_EQ(blackAnswers, 1) << "already going black: answered at once";
    engine.runFor(1);
    EXPECT_EQ(blackAnswers, 1);
}

TEST_F(FadeTest, TurningBackHalfwayGoesFromWhereTheVeilIs) {
    clearFully();
    screenFade.MakeAllBlack(true, countBlack());
    engine.runFor(0.2);
    const float halfway = black.color.a;
    ASSERT_GT(halfway, 0.3f);
    screenFade.MakeAllBlack(false, countClear());
    engine.runFor(1.0 / 30);
    // One short frame after the turn, alpha must lie above 0.2 and no higher than halfway, itself
    // above 0.3. Restarting from either end would break one of the two bounds.
    EXPECT_LE(black.color.a, halfway) << "no jump back to black";
    EXPECT_GT(black.color.a, 0.2f) << "no jump to clear";
    engine.runFor(0.6);
    EXPECT_FLOAT_EQ(black.color.a, 0);
    EXPECT_EQ(blackAnswers, 0) << "the fade to black never finished; its response was replaced";
    EXPECT_EQ(clearAnswers, 1);
    EXPECT_FALSE(screenFade.Faded());
}

} // namespace
} // namespace amorelle
