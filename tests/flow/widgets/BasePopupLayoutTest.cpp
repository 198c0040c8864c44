/*
 * Checks popup sizing, first as a plain calculation over a table of cases and then through a
 * component driven by engine frames. It also checks that listed objects stay hidden while additive
 * scenes are open, and that a label falls back to a fixed text when no email is reported. Each
 * engine test builds its own Engine, attaches components to game objects and runs at least one
 * frame before it reads a result.
 */
#include "flow/widgets/BasePopupLayout.h"

#include "flow/MyGameManager.h"
#include "flow/widgets/AdditiveClear.h"
#include "flow/widgets/GetEmailIfAvailable.h"
#include "persistence/EpisodeData.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace amorelle {
namespace {

// A margin counts once for each side and is negative to shrink the room. NarrowScreen leaves 720 -
// 2 * 40 = 640, which caps the wanted 900, while its height of 600 fits within 1520. ShortScreen
// caps only the height, at 800 - 2 * 20 = 760.
struct SizeCase {
    const char* name;
    Vec2 desired;
    Vec2 margins;
    Vec2 screen;
    Vec2 expected;
};

class PopupSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PopupSizeTest, ThePopupKeepsItsSizeWhereItFits) {
    const SizeCase& c = GetParam();
    const Vec2 size = BasePopupLayout::sizeFor(c.desired, c.margins, c.screen);
    EXPECT_EQ(size.x, c.expected.x);
    EXPECT_EQ(size.y, c.expected.y);
}

INSTANTIATE_TEST_SUITE_P(
    , PopupSizeTest,
    ::testing::Values(SizeCase{"NarrowScreen", {900, 600}, {-40, -40}, {720, 1600}, {640, 600}},
                      SizeCase{"LargeScreen", {680, 900}, {-40, -40}, {828, 1792}, {680, 900}},
                      SizeCase{"ShortScreen", {680, 900}, {0, -20}, {828, 800}, {680, 760}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BasePopupLayoutTest, EveryFrameSizesItsOwnRectangle) {
    Engine engine;
    GameObject& object = engine.createObject("Popup");
    object.addRectTransform();
    auto& layout = object.addComponent<NotificationLayout>();
    // Wider than the screen on purpose, so the width must come from the cap: 828 less 40 on each
    // side is 748.
    layout.desiredWithd = 5000;
    layout.desiredHeight = 300;
    // The two margins act differently in this layout: x narrows the width, while y ends up as the
    // vertical anchored position and leaves the height at 300.
    layout.xMargins = -40;
    layout.yMargins = 12;
    engine.runFrames(2);
    EXPECT_EQ(object.rectTransform()->sizeDelta.x, 828 - 80);
    EXPECT_EQ(object.rectTransform()->sizeDelta.y, 300);
    EXPECT_EQ(object.rectTransform()->anchoredPosition.y, 12);
}

TEST(AdditiveClearTest, TheListedObjectsComeBackWhenTheLastOverlayCloses) {
    testing::TempDataDir data;
    Engine engine;
    std::filesystem::create_directories(data.path() / "content");
    ContentCatalog catalog(engine.mainThread(), (data.path() / "content").string(), data.path() / "cache");
    createStoryServices(engine, catalog);
    // Empty builders are enough here, since only the opening and closing of the overlays matters.
    for (const char* name : {"settings", "simpleLoader"}) engine.scenes().registerScene(name, [](Scene&) {});
    GameObject& bar = engine.createObject("TopBar");
    GameObject& holder = engine.createObject("Holder");
    // The component sits on a holder apart from the bar, so hiding the bar does not deactivate the
    // object that has to bring it back.
    holder.addComponent<AdditiveClear>().GOForHide = {&bar};
    engine.runFrame();
    MySceneManager& scenes = *MyGameManager::instance->sceneManager;
    scenes.loadSceneAdditive("settings");
    scenes.loadSceneAdditive("simpleLoader");
    EXPECT_FALSE(bar.activeSelf());
    scenes.closeAdditiveScene("simpleLoader");
    EXPECT_FALSE(bar.activeSelf()) << "one overlay is still open";
    scenes.closeAdditiveScene("settings");
    EXPECT_TRUE(bar.activeSelf());
    // The episode data is static and outlives this test's engine, so it is dropped here and cannot
    // leak into a later test.
    EpisodeData::instance.reset();
}

TEST(GetEmailIfAvailableTest, TheLabelShowsTheReportedAddressOrSaysItIsUnknown) {
    Engine engine;
    GameObject& unknown = engine.createObject("Unknown");
    unknown.addRectTransform();
    auto& unknownText = unknown.addComponent<Text>();
    unknown.addComponent<GetEmailIfAvailable>();
    GameObject& known = engine.createObject("Known");
    known.addRectTransform();
    auto& knownText = known.addComponent<Text>();
    known.addComponent<GetEmailIfAvailable>().reportedEmail = [] {
        return std::optional<std::string>("a@b.c");
    };
    engine.runFrame();
    EXPECT_EQ(unknownText.text(), "Email is uknown");
    EXPECT_EQ(knownText.text(), "a@b.c");
}

} // namespace
} // namespace amorelle
