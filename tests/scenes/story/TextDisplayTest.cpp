/*
 * Checks the speech bubble by driving it directly: which picture and text pivot it picks, how it
 * leaves, pauses and arrives, when the choice list opens, and what the reaction label says. The
 * scene is the real one but its graph is empty, so nothing else shows lines. A test fills the
 * bubble's next fields and starts it through show(), then moves the virtual clock and reads the
 * state at chosen moments.
 */
#include "StoryScene.h"

#include "platform/Image.h"
#include "platform/Text.h"
#include "story/DialogVariantsUI.h"

#include <gtest/gtest.h>

namespace amorelle::testing {
namespace {

// The bubble of the real story scene, with no story walking: the test drives it as the controller would.
class TextDisplayTest : public StorySceneTest {
protected:
    // The one-row text table serves the reaction label tests. The bubble must start hidden,
    // because a new line on a visible bubble first waits for the old one to leave.
    void SetUp() override {
        DialogueGraph empty;
        scene.useEpisode(empty, "love\tЛюбовь\tLove\n");
        scene.open();
        display = &scene.bubble();
        ASSERT_FALSE(display->showed);
    }

    // The three fields are what showTextFrom picks up, so they are set before the call.
    void show(Direction direction, BubleType kind, std::string line) {
        display->nextBubleType = kind;
        display->nextDisplayString = std::move(line);
        display->nextDisplayPersonaName = "Max";
        display->showTextFrom(direction);
    }

    TextDisplay* display = nullptr;
};

struct PictureCase {
    BubleType kind;
    Direction direction;
    std::string line;
    const char* picture;
    // The pivot expected of the text's rectangle, not of the picture, which hangs on its own.
    Vec2 pivot;
};

// Up to 20 characters give the text pivot x = 0.45, more give 0.5. They are counted as characters:
// the 20 Cyrillic ones take 37 bytes and still count as short. Up to three lines take the plain
// picture, four the _Big one. The two rules are independent: fourLines has 18 characters, so it is
// big with 0.45, and with its tail 36, so big with 0.5. The side matters for talk only; a thought
// looks the same from everywhere.
TEST_F(TextDisplayTest, PictureAndTextPivotFollowKindSideLengthAndLineCount) {
    const std::string twenty = "Я тебя давно ждала!!"; // 20 characters, 37 bytes
    const std::string twentyOne = twenty + "!";
    const std::string threeLines = "one\ntwo\nthree";
    const std::string fourLines = "one\ntwo\nthree\nfour";
    const PictureCase cases[] = {
        {BubleType::Think, Direction::Left, twenty, "think", {0.45f, 1.15f}},
        {BubleType::Think, Direction::Right, twentyOne, "think", {0.5f, 1.15f}},
        {BubleType::Think, Direction::Center, fourLines, "think_Big", {0.45f, 1.15f}},
        {BubleType::Talk, Direction::Center, threeLines, "talk_center", {0.45f, 0.53f}},
        {BubleType::Talk, Direction::Center, fourLines, "talk_center_Big", {0.45f, 0.53f}},
        {BubleType::Talk, Direction::Right, threeLines, "talk_right", {0.45f, 0.85f}},
        {BubleType::Talk, Direction::Right, fourLines, "talk_right_Big", {0.45f, 0.85f}},
        {BubleType::Talk, Direction::Left, twentyOne, "talk_left", {0.5f, 0.85f}},
        {BubleType::Talk, Direction::Left, fourLines + " and a longer tail", "talk_left_Big", {0.5f, 0.85f}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(std::string(c.picture) + " for \"" + c.line + "\"");
        // Each case starts from a hidden bubble. On a visible one the new line would wait, and the
        // checks right after show() would still see the previous picture.
        display->UnshowText();
        scene.engine.runFor(1);
        show(c.direction, c.kind, c.line);
        Image& picture = *display->bubleImage;
        ASSERT_NE(picture.sprite, nullptr);
        EXPECT_EQ(picture.sprite->name(), c.picture);
        const RectTransform& textRect = *display->text->gameObject().rectTransform();
        EXPECT_FLOAT_EQ(textRect.pivot.x, c.pivot.x);
        EXPECT_FLOAT_EQ(textRect.pivot.y, c.pivot.y);
        // The picture takes its natural size and hangs on its own pivot.
        EXPECT_EQ(display->bubleRect->sizeDelta, picture.sprite->pixelSize());
        EXPECT_FLOAT_EQ(display->bubleRect->pivot.y, picture.sprite->pivot().y);
    }
}

TEST_F(TextDisplayTest, LineCountDecidesTheBigPictureAfterWrapping) {
    // A line long enough to wrap past three lines in the bubble's width takes the big picture too.
    std::string longLine;
    // 12 times 22 characters, 264 without a single line break, so the line count comes from
    // wrapping alone.
    for (int i = 0; i < 12; ++i) longLine += "Длинная строка текста ";
    show(Direction::Left, BubleType::Talk, longLine);
    EXPECT_GT(display->text->lineCount(), 3);
    EXPECT_EQ(display->bubleImage->sprite->name(), "talk_left_Big");
}

// The second line's course: the first one leaves in about 0.2 s, the bubble stays away for 0.3 s,
// then the new one arrives in 0.3 s, so it is at rest at about 0.8 s. Paused() holds through all
// three stages, while showed drops only for the middle one. The moments checked lie to either side
// of these borders.
TEST_F(TextDisplayTest, NewLineOnAShownBubbleLeavesPausesAndArrivesWhilePaused) {
    show(Direction::Left, BubleType::Talk, "first");
    EXPECT_TRUE(display->Paused());
    scene.engine.runFor(0.35);
    ASSERT_FALSE(display->Paused());
    ASSERT_TRUE(display->showed);

    const double start = scene.engine.time();
    show(Direction::Right, BubleType::Talk, "second");
    // Runs to a moment counted from start, not for a further stretch, so frame rounding doesn't
    // add up from check to check. The moments must ascend.
    auto at = [&](double seconds) { scene.engine.runFor(start + seconds - scene.engine.time()); };
    at(0.15);
    EXPECT_TRUE(display->Paused());
    EXPECT_TRUE(display->showed) << "still leaving";
    EXPECT_EQ(display->text->text(), "first");
    at(0.25);
    EXPECT_TRUE(display->Paused());
    EXPECT_FALSE(display->showed) << "gone, waiting";
    at(0.45);
    EXPECT_TRUE(display->Paused());
    EXPECT_EQ(display->text->text(), "first") << "the pause is 0.3 s";
    at(0.55);
    EXPECT_TRUE(display->Paused());
    EXPECT_TRUE(display->showed);
    EXPECT_EQ(display->text->text(), "second");
    EXPECT_EQ(display->bubleImage->sprite->name(), "talk_right");
    at(0.75);
    EXPECT_TRUE(display->Paused()) << "arriving takes 0.3 s";
    at(0.9);
    EXPECT_FALSE(display->Paused());
    EXPECT_EQ(display->textview->rectTransform()->anchoredPosition, (Vec2{0, 85})) << "back at rest";
}

// 0.4 s is just past the 0.3 s the bubble takes to arrive, so the alphas are read at their end
// values.
TEST_F(TextDisplayTest, BubbleFadesInAndOutWithItsChildren) {
    show(Direction::Center, BubleType::Talk, "narrator");
    scene.engine.runFor(0.4);
    EXPECT_FLOAT_EQ(display->bubleImage->color.a, 1);
    EXPECT_FLOAT_EQ(display->text->color.a, 1);
    EXPECT_FLOAT_EQ(display->personaName->color.a, 1) << "grandchildren fade too";
    display->UnshowText();
    scene.engine.runFor(0.4);
    EXPECT_FALSE(display->showed);
    EXPECT_FALSE(display->Paused());
    EXPECT_FLOAT_EQ(display->bubleImage->color.a, 0);
    EXPECT_FLOAT_EQ(display->personaName->color.a, 0);
}

TEST_F(TextDisplayTest, ChoiceListOpensOnlyWhenTheQuestionHasArrived) {
    std::vector<DialogueCaseVariant> options(2);
    // -5 is neither an option's index nor the -1 of the paid option, so a callback that never ran
    // can't pass for a choice.
    int picked = -5;
    show(Direction::Left, BubleType::Think, "question");
    // Called while the question is still arriving, which is why the list must stay closed until
    // the clock has moved on.
    display->showVariants(options, false, [&](int index) { picked = index; });
    GameObject& list = display->dialogVariantsUI->gameObject();
    EXPECT_FALSE(list.activeSelf());
    scene.engine.runFor(0.4);
    EXPECT_TRUE(list.activeSelf());
    EXPECT_TRUE(display->Paused()) << "no taps while options are open";
    // The callback runs inside this call, so the choice can be read without another frame.
    display->dialogVariantsUI->variantSelected(1);
    EXPECT_EQ(picked, 1);
    EXPECT_FALSE(list.activeSelf());
    EXPECT_FALSE(display->Paused());
}

TEST_F(TextDisplayTest, ReactionLabelShowsNameAndSignedValue) {
    // Only a positive value gets a sign added; zero has none and a negative number brings its own.
    // The calls follow each other without a wait, so a new value must also replace a label still
    // on show.
    const std::pair<int, std::string> cases[] = {{3, "Love +3"}, {0, "Love 0"}, {-2, "Love -2"}};
    for (const auto& [value, expected] : cases) {
        display->showDelta("love", value);
        EXPECT_EQ(display->reactionText->text(), expected);
        EXPECT_TRUE(display->reactionGameObject->activeSelf());
    }
    scene.engine.runFor(3);
    EXPECT_FALSE(display->reactionGameObject->activeSelf()) << "the label goes again by itself";
}

// With no table to look the key up in, the parameter's own name stands in, and the value keeps its
// sign.
TEST_F(TextDisplayTest, ReactionLabelWithoutTextTableShowsTheParameterName) {
    scene.manager->resourceManager->curLocal = nullptr;
    display->showDelta("love", 1);
    EXPECT_EQ(display->reactionText->text(), "love +1");
}

} // namespace
} // namespace amorelle::testing
