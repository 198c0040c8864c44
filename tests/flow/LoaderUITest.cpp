/*
 * Checks the loading screen's progress bar, background picture and changing tips without loading a
 * scene. Each test that needs a component makes its own Engine, attaches the component to a bare
 * object and fills its public pointers by hand before calling it. The tips also need one frame to
 * start before their state can be read. Time is the engine's game time, so waiting for a fade
 * takes no real seconds.
 */
#include "flow/LoaderUI.h"
#include "flow/LoaderUI_texts.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/RectTransform.h"
#include "platform/Sprite.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <set>

namespace amorelle {
namespace {

// One amount of work done, from 0 to 1, with the percentage text and bar width it must give.
struct ProgressCase {
    const char* name;
    float progress;
    const char* shown;
    float barWidth;
};

class LoaderProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(LoaderProgressTest, TheBarAndThePercentageFollowTheWork) {
    Engine engine;
    GameObject& object = engine.createObject("Loader");
    object.addRectTransform();
    auto& loader = object.addComponent<LoaderUI>();
    GameObject& bar = object.createChild("Bar");
    // Both pointers are set before setProcent, which updates the text and the bar in one call.
    loader.progressImage = &bar.addRectTransform();
    loader.procentText = &object.createChild("Percent").addComponent<Text>();
    loader.setProcent(GetParam().progress);
    EXPECT_EQ(loader.procentText->text(), GetParam().shown);
    EXPECT_NEAR(loader.progressImage->sizeDelta.x, GetParam().barWidth, 0.01f);
    // The height is the same in all cases; progress shows in the width alone.
    EXPECT_EQ(loader.progressImage->sizeDelta.y, 48);
}

// The percentage runs ahead of the work: 0.2 already shows 40 and 0.4 shows 88. The bar follows
// the shown percentage, from 65 at nothing to 580 at all, so 40 % gives 65 + 0.4 * 515 = 271. Zero
// is printed without a digit before the point.
INSTANTIATE_TEST_SUITE_P(, LoaderProgressTest,
                         ::testing::Values(ProgressCase{"Nothing", 0, ".00%", 65},
                                           ProgressCase{"AFifth", 0.2f, "40.00%", 271},
                                           ProgressCase{"TheTurn", 0.4f, "88.00%", 518.2f},
                                           ProgressCase{"All", 1, "100.00%", 580}),
                         [](const auto& info) { return std::string(info.param.name); });

// The canvas is 828 wide whatever the screen. A 414 x 896 screen is therefore 828 x 1792 on the
// canvas, and a 1:2 picture of that height is 896 wide, 68 more than fits.
TEST(LoaderUITest, ThePictureCoversTheScreenInCanvasPixels) {
    // A tall screen: the height decides, and the width overflows.
    Vec2 size = LoaderUI::coverSize({1000, 2000}, {414, 896});
    EXPECT_NEAR(size.y, 896 * 828.0f / 414, 0.5f);
    EXPECT_GT(size.x, 828);
    // A wide screen: the width decides.
    size = LoaderUI::coverSize({1000, 1000}, {1000, 500});
    // Here the canvas is 828 x 414, so a square picture as wide as the canvas overflows in height.
    EXPECT_NEAR(size.x, 828, 0.5f);
    EXPECT_NEAR(size.y, 828, 0.5f);
}

TEST(LoaderUITest, TheFirstPictureTakesTheLogosPlace) {
    Engine engine;
    GameObject& object = engine.createObject("Loader");
    object.addRectTransform();
    auto& loader = object.addComponent<LoaderUI>();
    GameObject& picture = object.createChild("Picture");
    picture.addRectTransform();
    loader.image = &picture.addComponent<Image>();
    loader.logo = &object.createChild("Logo");
    // The sprite has no texture; its rectangle alone gives the proportions for the size.
    auto sprite = std::make_shared<Sprite>(nullptr, Rect{0, 0, 720, 1033}, Vec2{0.5f, 0.5f},
                                           Sprite::defaultPixelsPerUnit, "poster");
    loader.setImageForBG(sprite);
    // The pointer is cleared at once, but the logo object is looked for only after a frame has
    // run.
    EXPECT_EQ(loader.logo, nullptr);
    EXPECT_EQ(loader.image->sprite, sprite);
    EXPECT_GT(picture.rectTransform()->sizeDelta.y, 0);
    engine.runFrame();
    EXPECT_EQ(object.find("Logo"), nullptr);
    // A second picture arrives when there is no logo left, and must not touch the removed one.
    loader.setImageForBG(sprite);
}

// Indexes count from 0 and keys from 1. An index outside 0 to 9 gives tips_5.
TEST(LoaderUI_textsTest, TheTipsTableNamesTenTipsAndFallsBackToTheFifth) {
    EXPECT_EQ(LoaderUI_texts::getTextForNum(0), "tips_1");
    EXPECT_EQ(LoaderUI_texts::getTextForNum(9), "tips_10");
    EXPECT_EQ(LoaderUI_texts::getTextForNum(10), "tips_5");
    EXPECT_EQ(LoaderUI_texts::getTextForNum(-1), "tips_5");
}

TEST(LoaderUI_textsTest, NoTipRepeatsWithinACycleOrAcrossItsEnd) {
    Engine engine;
    GameObject& object = engine.createObject("Tips");
    object.addRectTransform();
    auto& tips = object.addComponent<LoaderUI_texts>();
    tips.text = &object.addComponent<Text>();
    engine.runFrame();
    // The first frame has already chosen a tip, so the list starts with it and ends with 61
    // entries.
    std::vector<int> shown{tips.lastIndex};
    for (int change = 0; change < 60; ++change) {
        // Called directly to change the tip without waiting for the fade.
        tips.animationEnd();
        shown.push_back(tips.lastIndex);
    }
    EXPECT_EQ(std::set<int>(shown.begin(), shown.begin() + 10).size(), 10u)
        << "the first cycle holds all ten";
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_NE(shown[i], shown[i - 1]) << "change " << i;
    // After the first ten, a cycle is nine tips long. Full cycles start at 10, 19, 28, 37 and 46;
    // the six entries left over are checked only against their neighbours.
    for (size_t start = 10; start + 9 <= shown.size(); start += 9)
        EXPECT_EQ(std::set<int>(shown.begin() + start, shown.begin() + start + 9).size(), 9u);
    EXPECT_EQ(tips.text->text(),
              Localization::instance().getText(LoaderUI_texts::getTextForNum(tips.lastIndex)));
}

TEST(LoaderUI_textsTest, TheLineFadesToItsNextTipOnItsOwn) {
    Engine engine;
    GameObject& object = engine.createObject("Tips");
    object.addRectTransform();
    auto& tips = object.addComponent<LoaderUI_texts>();
    tips.text = &object.addComponent<Text>();
    engine.runFrame();
    const int first = tips.lastIndex;
    // Long enough for one fade to end and the next tip to be chosen, with no call from the test.
    engine.runFor(5.5);
    EXPECT_NE(tips.lastIndex, first);
    const int second = tips.lastIndex;
    engine.runFor(5.5);
    EXPECT_NE(tips.lastIndex, second) << "the fade starts again for every tip";
}

} // namespace
} // namespace amorelle
