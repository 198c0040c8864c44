/*
 * Checks how a background picture wider than the view is placed, slid to a side and panned, and
 * which pan position is recorded in the progress. A pan position p puts the picture at x = -p x
 * overhang, the overhang being the part that sticks out on each side. Tests set up a picture with
 * a known overhang, move it, run the engine for a computed time and compare x. Side slides use
 * framing positions around a centre, and a finished panorama moves that centre, which ties the two
 * kinds of movement together.
 */
#include "story/BG_Mover.h"

#include "StageTestSupport.h"
#include "persistence/EpisodeData.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SpriteRenderer.h"
#include "story/ActionParameter.h"
#include "support/KeptProgress.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <string>

namespace amorelle {
namespace {

// The view: a camera 5 units above and below on a 4:5 screen is 8 units wide.
constexpr float viewWidth = 8;

class BgMoverTest : public ::testing::Test {
protected:
    testing::TempDataDir dataDir;
    testing::KeptProgress progress{"n1"};
    // The screen size is shared by the whole process; it is saved here before the constructor
    // changes it and put back by the destructor.
    Vec2 screenBefore = Canvas::screenSize();
    Engine engine;
    GameObject& background = engine.createObject("background");
    SpriteRenderer& picture = background.addComponent<SpriteRenderer>();
    BG_Mover& mover = background.addComponent<BG_Mover>();

    BgMoverTest() {
        Canvas::setScreenSize({800, 1000});
        engine.createObject("camera").addComponent<Camera>().orthographicSize = 5;
        background.transform().setLocalPosition({0, 0, 3});
        progress.kept.loadFastData();
        mover.progress = &progress;
    }
    ~BgMoverTest() override { Canvas::setScreenSize(screenBefore); }
    // A picture wider than the view by twice the overhang, at one pixel a unit.
    void pictureWithOverhang(float overhang) {
        // An overhang of 2 gives a picture 8 + 2 x 2 = 12 units wide, with 2 units out of view on
        // each side.
        picture.sprite =
            testing::solidSprite({1, 1, 1, 1}, static_cast<int>(viewWidth + 2 * overhang), 10, "bg", 1);
        engine.runFrame();
    }
    float x() const { return background.transform().localPosition().x; }
};

TEST_F(BgMoverTest, OffsetPlacesByTheOverhangAndRecordsThePanPosition) {
    pictureWithOverhang(2);
    // Half of the overhang of 2, with the sign turned: the picture goes 1 unit to the left.
    mover.setBGOffset(0.5f);
    EXPECT_FLOAT_EQ(x(), -1);
    EXPECT_FLOAT_EQ(background.transform().localPosition().z, 3) << "the depth is kept";
    EXPECT_FLOAT_EQ(progress.kept.getLastBGposition(), 0.5f);
}

TEST_F(BgMoverTest, OverhangIsMeasuredAgainForEveryPicture) {
    pictureWithOverhang(2);
    mover.setBGOffset(1);
    EXPECT_FLOAT_EQ(x(), -2);
    // This picture is 18 units wide, so its overhang is 5. No frame runs before the next call, so
    // the width has to be measured within setBGOffset.
    picture.sprite = testing::solidSprite({1, 1, 1, 1}, static_cast<int>(viewWidth + 10), 10, "wide", 1);
    mover.setBGOffset(1);
    EXPECT_FLOAT_EQ(x(), -5);
}

TEST_F(BgMoverTest, SideSlideGoesToTheFramingPositionAndSkipsTheOneHeld) {
    pictureWithOverhang(3);
    mover.moveTo(BG_Position::Right);
    engine.runFor(0.15);
    EXPECT_GT(x(), 0);
    EXPECT_LT(x(), 1.55f);
    engine.runFor(0.2);
    EXPECT_FLOAT_EQ(x(), 1.55f);

    mover.moveTo(BG_Position::Left, false);
    EXPECT_FLOAT_EQ(x(), -1.55f) << "placed at once";

    // Moved by hand while Left is still the side held. The slide is skipped because of the
    // remembered side, not because the picture is already in place.
    background.transform().setLocalPosition({0.7f, 0, 3});
    mover.moveTo(BG_Position::Left);
    engine.runFor(0.4);
    EXPECT_FLOAT_EQ(x(), 0.7f) << "already framed left: nothing moves";
}

// A panorama's positions as the story reads them from its parameter.
std::vector<float> pans(std::string_view moves) {
    Result<ActionArguments> read = readActionParameter(ActionType::PanoramaTo, moves);
    EXPECT_TRUE(read.ok()) << read.error();
    // A refused text has already failed the test above; the empty list merely lets it go on.
    return read ? read->numbers : std::vector<float>{};
}

struct PanoramaCase {
    const char* moves;
    float firstTarget;  // in pan positions
    // NaN marks the missing step because an ordinary number, 0 included, could be a real target.
    // It has to be tested with isnan, as NaN does not equal itself.
    float secondTarget; // NaN: a single step
    float recorded;
};

class Panorama : public BgMoverTest, public ::testing::WithParamInterface<PanoramaCase> {};

TEST_P(Panorama, PansStepByStepWithAPauseBetweenAndRecordsTheLastPosition) {
    const PanoramaCase& c = GetParam();
    const float overhang = 2;
    pictureWithOverhang(overhang);
    int calls = 0;
    bool lockedInCallback = true;
    mover.doMove(pans(c.moves), [&](bool ok) {
        EXPECT_TRUE(ok);
        lockedInCallback = mover.isLocked();
        ++calls;
    });
    EXPECT_TRUE(mover.isLocked());

    // First pan from the centre: |0 - target| x overhang x 0.25 s.
    const float first = std::abs(c.firstTarget * overhang) * 0.25f;
    // For "1;-1" with an overhang of 2, the first pan lasts 1 x 2 x 0.25 = 0.5 s, the pause runs
    // to 1.0 s and the second pan, 2 x 2 x 0.25 = 1 s, ends at 2.0 s. The checks fall at 0.55 s,
    // at 0.95 s still in the pause, at 1.55 s about halfway, and at 2.1 s.
    engine.runFor(first + 0.05);
    EXPECT_NEAR(x(), -c.firstTarget * overhang, 1e-4);
    if (!std::isnan(c.secondTarget)) {
        engine.runFor(0.4);
        EXPECT_NEAR(x(), -c.firstTarget * overhang, 1e-4) << "the 0.5 s pause before the next pan";
        EXPECT_EQ(calls, 0);
        const float second = std::abs(c.secondTarget - c.firstTarget) * overhang * 0.25f;
        engine.runFor(0.1 + second / 2);
        EXPECT_NE(x(), -c.firstTarget * overhang) << "the second pan is under way";
        EXPECT_TRUE(mover.isLocked());
        engine.runFor(second / 2 + 0.05);
        EXPECT_NEAR(x(), -c.secondTarget * overhang, 1e-4);
    }
    engine.runFrames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(lockedInCallback) << "unlocked just before the callback";
    EXPECT_FALSE(mover.isLocked());
    EXPECT_FLOAT_EQ(progress.kept.getLastBGposition(), c.recorded);
    // One more second shows that the callback is not called again.
    engine.runFor(1);
    EXPECT_EQ(calls, 1);
}

INSTANTIATE_TEST_SUITE_P(MoveStrings, Panorama,
                         ::testing::Values(PanoramaCase{"1;-1", 1, -1, -1}, PanoramaCase{"1,-1", 1, -1, -1},
                                           PanoramaCase{"0.5", 0.5f, NAN, 0.5f},
                                           PanoramaCase{" -0.25 ; 1 ", -0.25f, 1, 1},
                                           PanoramaCase{"+1; -0.4", 1, -0.4f, -0.4f}));

TEST_F(BgMoverTest, WholePanoramaAcrossThePictureTakesTwiceTheOverhangTimesTheSpeed) {
    pictureWithOverhang(2);
    // Starting at -1 makes the pan to 1 cover both overhangs: 2 x 2 x 0.25 = 1 s, which the checks
    // at 0.95 and 1.05 s enclose.
    mover.setBGOffset(-1);
    bool done = false;
    mover.doMove(pans("1"), [&](bool) { done = true; });
    engine.runFor(0.95);
    EXPECT_FALSE(done);
    engine.runFor(0.1);
    EXPECT_TRUE(done);
}

TEST_F(BgMoverTest, EmptyMoveStringEndsAtOnceWithItsCallback) {
    pictureWithOverhang(2);
    testing::LogCapture log;
    int calls = 0;
    mover.doMove(pans(""), [&](bool) { ++calls; });
    // No frame has run since doMove, so the callback came from within the call itself.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(mover.isLocked());
}

TEST_F(BgMoverTest, FramingAfterAPanoramaIsPulledInsideThePicture) {
    pictureWithOverhang(3);
    bool done = false;
    mover.doMove(pans("1"), [&](bool) { done = true; });
    engine.runFor(1);
    ASSERT_TRUE(done);
    ASSERT_NEAR(x(), -3, 1e-4);
    // The pan stops at the picture's edge, x = -3. Centring there would put the left framing at
    // -4.55, outside the picture, so the centre is pulled in to -3 + 1.55 = -1.45. Left then falls
    // exactly on the edge and right at 0.1.
    EXPECT_NEAR(mover.pos_center.x, -1.45f, 1e-4);
    EXPECT_NEAR(mover.pos_left.x, -3.0f, 1e-4);
    EXPECT_NEAR(mover.pos_right.x, 0.1f, 1e-4);

    mover.moveTo(BG_Position::Left);
    engine.runFor(0.35);
    EXPECT_NEAR(x(), -3.0f, 1e-4) << "the next side slide frames where the pan stopped";
}

TEST_F(BgMoverTest, FramingAfterAPanoramaInsideThePictureCentresWhereItStopped) {
    pictureWithOverhang(3);
    mover.doMove(pans("-0.2"), [](bool) {});
    engine.runFor(1);
    // Position -0.2 with an overhang of 3 stops at x = 0.6. The sides at -0.95 and 2.15 both lie
    // within 3 units of the middle, so the centre stays where the pan ended.
    EXPECT_NEAR(mover.pos_center.x, 0.6f, 1e-4);
    EXPECT_NEAR(mover.pos_left.x, 0.6f - 1.55f, 1e-4);
    EXPECT_NEAR(mover.pos_right.x, 0.6f + 1.55f, 1e-4);
}

} // namespace
} // namespace amorelle
