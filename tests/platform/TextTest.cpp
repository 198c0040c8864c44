/*
 * Checks a text component from its layout through to the pixels a software renderer draws. The
 * fixture puts one white, wrapping text into a 600 by 400 box on a canvas, and tests change its
 * words, colour, scale, alignment or font size, run a frame and then read the frame back. Two
 * static counters on Text tell how often lines were laid out and rasterised, so tests compare them
 * with a value taken beforehand, not with zero.
 */
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/SoftwareRenderer.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "platform/TextLayout.h"

#include <gtest/gtest.h>

namespace amorelle {
namespace {

class TextTest : public ::testing::Test {
protected:
    Engine engine;
    SoftwareRenderer renderer{414, 896};
    Text* text = nullptr;

    TextTest() {
        engine.setRenderer(&renderer);
        GameObject& canvas = engine.createObject("Canvas");
        canvas.addComponent<Canvas>();
        GameObject& box = canvas.createChild("box");
        box.addRectTransform().placeAt({0.5f, 0.5f}, {600, 400});
        text = &box.addComponent<Text>();
        text->color = {1, 1, 1, 1};
        text->setText("A line long enough to wrap at least once inside a box six hundred wide");
    }
    // Rows of the frame with any lit pixel, counted as separate runs.
    int litBands() {
        int bands = 0;
        bool inBand = false;
        for (int y = 0; y < renderer.height(); ++y) {
            bool lit = false;
            for (int x = 0; x < renderer.width() && !lit; ++x) lit = renderer.readPixel(x, y).r > 0.5f;
            bands += lit && !inBand ? 1 : 0;
            inBand = lit;
        }
        return bands;
    }
};

// lineCount() is asked before the first frame, so it has to lay the text out by itself.
TEST_F(TextTest, LineCountIsKnownBeforeDrawingAndMatchesWhatIsDrawn) {
    const int lines = text->lineCount();
    EXPECT_GE(lines, 2);
    engine.runFrame();
    EXPECT_EQ(litBands(), lines);
}

// The two windows differ in shape as well as size, but the box is measured in canvas units, so the
// wrapping must stay the same.
TEST_F(TextTest, LineCountDoesNotDependOnTheWindowSize) {
    const int atStart = text->lineCount();
    renderer.resize(1080, 1920);
    engine.runFrame();
    EXPECT_EQ(text->lineCount(), atStart);
}

TEST_F(TextTest, UnchangedTextIsNeitherLaidOutNorRasterisedAgain) {
    // The first frame does the initial layout and raster; the counters are read after it so that
    // only later work shows.
    engine.runFrame();
    const auto layouts = Text::layoutsMade(), rasters = Text::rastersMade();
    text->color = {1, 0, 0, 1};
    // Setting the same words again must not count as a change, and a new colour needs no new
    // raster.
    text->setText(text->text());
    engine.runFrames(5);
    EXPECT_EQ(Text::layoutsMade(), layouts);
    EXPECT_EQ(Text::rastersMade(), rasters);

    text->setText("Changed");
    engine.runFrame();
    EXPECT_EQ(Text::layoutsMade(), layouts + 1);
    EXPECT_EQ(Text::rastersMade(), rasters + 1);
    EXPECT_EQ(text->lineCount(), 1);
}

TEST_F(TextTest, ScaleTweenStretchesTheLinesWithoutRasterisingThemAgain) {
    text->setText("Hi");
    text->alignment = TextAlign::Center;
    auto inkWidth = [this] {
        // The limits start crossed, so the first lit pixel sets both. If nothing is lit the result
        // is minus the screen width, which cannot pass for a real width.
        int minX = renderer.width(), maxX = -1;
        for (int y = 0; y < renderer.height(); ++y)
            for (int x = 0; x < renderer.width(); ++x)
                if (renderer.readPixel(x, y).r > 0.5f) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        return maxX - minX + 1;
    };
    engine.runFrame();
    const int plain = inkWidth();
    const auto rasters = Text::rastersMade();
    text->gameObject().transform().setLocalScale({2, 2, 1});
    engine.runFrame();
    // Each edge of the stretched ink may be off by about a pixel, hence the tolerance of 2.
    EXPECT_NEAR(inkWidth(), 2 * plain, 2);
    EXPECT_EQ(Text::rastersMade(), rasters);
}

TEST_F(TextTest, AlignmentPlacesTheLineInsideTheBox) {
    text->setText("Hi");
    struct Case {
        TextAlign align;
        int fromX, toX;
    };
    // The box spans canvas x 114..714, so 57..357 on a 414-wide screen.
    for (const Case& c : {Case{TextAlign::Left, 57, 90}, Case{TextAlign::Center, 190, 225},
                          Case{TextAlign::Right, 320, 357}}) {
        text->alignment = c.align;
        engine.runFrame();
        int minX = renderer.width(), maxX = -1;
        for (int y = 0; y < renderer.height(); ++y)
            for (int x = 0; x < renderer.width(); ++x)
                if (renderer.readPixel(x, y).r > 0.5f) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        EXPECT_GE(minX, c.fromX) << static_cast<int>(c.align);
        EXPECT_LE(maxX, c.toX) << static_cast<int>(c.align);
    }
}

// minFontSize is the floor down to which a text may shrink to fit; 0 turns fitting off, as in the
// last case, where the word keeps size 36 in a box too small for it.
struct FitCase {
    const char* name;
    const char* text;
    Vec2 box;
    float minFontSize;
    bool shrinks;
};

class TextFit : public TextTest, public ::testing::WithParamInterface<FitCase> {};

// A fitting text keeps inside its box and never breaks a word; a text that does not fit keeps its size.
TEST_P(TextFit, ShrinksUntilTheLinesFitWithNoWordBroken) {
    const FitCase& given = GetParam();
    text->gameObject().rectTransform()->sizeDelta = given.box;
    text->setFontSize(36);
    text->minFontSize = given.minFontSize;
    text->setText(given.text);
    // layout() chooses the size as well as the lines, so no frame is needed before shownFontSize()
    // is compared with the 36 set above.
    const TextLayout& lines = text->layout();
    EXPECT_EQ(text->shownFontSize() < 36, given.shrinks);
    // Without fitting the lines may break a word or leave the box, so the checks below do not
    // apply.
    if (given.minFontSize <= 0) return;
    EXPECT_FALSE(lines.brokeAWord());
    EXPECT_LE(lines.height(), given.box.y);
    EXPECT_LE(lines.widestLine(), given.box.x);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, TextFit,
    ::testing::Values(FitCase{"FitsAlready", "Play", {300, 60}, 24, false},
                      FitCase{"LongWordInAPill", "Продолжить", {160, 60}, 20, true},
                      FitCase{"FourLinesInATwoLineBox",
                              "Не удалось связаться с сервером. Проверьте интернет и попробуйте ещё раз.",
                              {400, 100},
                              18,
                              true},
                      FitCase{"NoFittingKeepsTheSize", "Продолжить", {160, 60}, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
