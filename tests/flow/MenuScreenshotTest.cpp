#include "EditorStage.h"
#include "MenuStage.h"
#include "support/ScreenshotFolder.h"

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/DrawList.h"
#include "platform/Image.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "story/CharacterControl.h"
#include "story/TextDisplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace amorelle {
namespace {

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.05f && std::abs(a.g - b.g) < 0.05f && std::abs(a.b - b.b) < 0.05f;
}

const Color plum = Color::rgb(0x3B2A4D);
const Color gold = Color::rgb(0xF4B942);
const Color mint = Color::rgb(0x3FB68B);
const Color paper = Color::rgb(0xFFFDF8);

// The centre of an interface object in the screenshot.
Vec2 centreOf(const GameObject& object) {
    const auto placed = DrawList::place(object);
    EXPECT_TRUE(placed.has_value());
    return placed ? Canvas::canvasToScreen(placed->rect.center()) : Vec2{};
}

// The catalogue menu drawn whole by the software renderer at the reference phone size, against the real
// game server and the demo catalogue, in both languages; kept under menu/ of the screenshot folder for a look
// by eye.
class MenuScreenshotTest : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { server = std::make_unique<testing::GameServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server);
        stage = std::make_unique<testing::MenuStage>(*server);
        // After the game manager's start-up, which picks the device's language.
        Localization::instance().setSelectedIndex(GetParam());
    }
    void TearDown() override {
        stage.reset();
        Localization::installed.reset();
    }
    std::string language() const { return GetParam() == 0 ? "ru" : "en"; }
    void shoot(const std::string& name) {
        stage->engine.setRenderer(&renderer);
        stage->engine.runFrame();
        stage->engine.setRenderer(nullptr);
        ASSERT_TRUE(
            renderer.savePng(testing::screenshotFolder("menu") / (name + "_" + language() + ".png")).ok());
    }
    Color at(Vec2 point) const { return renderer.readPixel(int(point.x), int(point.y)); }

    static inline std::unique_ptr<testing::GameServerProcess> server;
    std::unique_ptr<testing::MenuStage> stage;
    SoftwareRenderer renderer{828, 1792};
};

TEST_P(MenuScreenshotTest, MenuWithTheResumePanelAndThenTheOpenDetailPanel) {
    ASSERT_TRUE(stage->logInExistingPlayer());
    ASSERT_TRUE(stage->openReady());
    stage->engine.runFor(1);
    shoot("menu");
    SelectEpisodesUI1& menu = *stage->menu;
    EXPECT_TRUE(near(at({414, 8}), plum)) << "the top bar";
    // The resume poster fills its panel; its title is on it.
    const Vec2 resume = centreOf(*menu.lastNovelMaskSize);
    EXPECT_FALSE(near(at({resume.x, resume.y - 100}), paper));
    EXPECT_LE(menu.lastNovelName->lineCount(), 1);
    for (size_t i = 0; i < 2; ++i) EXPECT_LE(stage->tile(i).nameOfNovel->lineCount(), 2);

    menu.SelectEpisode(stage->tile(0).CurrentNovel(), stage->tile(0).EpisodeIcon());
    stage->engine.runFor(1);
    shoot("detail");
    ASSERT_TRUE(menu.infoGameObject->activeInHierarchy());
    EXPECT_TRUE(near(at(centreOf(*menu.episodeInfo->gameObject().find("Content/Card"))), paper));
    EXPECT_FALSE(near(at(centreOf(*menu.episodeInfo->episodeIcon->gameObject().parent())), paper))
        << "the poster in the centre";
    EXPECT_LE(menu.episodeInfo->description->lineCount(), 6);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, MenuScreenshotTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

// The editor in each mode with a locked item on show, so that the buy button and its price badge are
// there; kept under editor/ of the screenshot folder.
class EditorScreenshotTest : public ::testing::TestWithParam<int32_t> {
protected:
    testing::EditorStage stage;
    SoftwareRenderer renderer{828, 1792};
};

TEST_P(EditorScreenshotTest, ModeWithAPaidItemShowsItsPrice) {
    const int32_t mode = GetParam();
    // Locked on show: hair 1 (30), clothes 16 (40), accessory 1 (25); the body is always free.
    stage.progress().setValueForKey("hairNum", 1);
    stage.progress().setValueForKey("clothesNum", 16);
    stage.progress().setAccessoriesNum(1);
    stage.open();
    stage.editor->modeSelected(mode);
    stage.engine.runFor(1);
    stage.engine.setRenderer(&renderer);
    stage.engine.runFrame();
    stage.engine.setRenderer(nullptr);
    static constexpr const char* names[] = {"body", "hair", "clothes", "accessory"};
    ASSERT_TRUE(
        renderer.savePng(testing::screenshotFolder("editor") / (std::string(names[mode]) + ".png")).ok());

    SkinEditor& editor = *stage.editor;
    const Vec2 button =
        centreOf(mode == SkinEditor::BodyMode ? *editor.views().aplyBtn : *editor.views().buyButton);
    // Above the label, which in Russian reaches this far.
    const Color shown = renderer.readPixel(int(button.x - 150), int(button.y - 40));
    if (mode == SkinEditor::BodyMode) {
        EXPECT_TRUE(near(shown, mint)) << "apply for the free body";
        return;
    }
    EXPECT_TRUE(near(shown, gold)) << "buy for the locked item";
    // Done's place stays free of the buy button, so a tap meant for Done spends nothing.
    const auto buy = DrawList::place(*editor.views().buyButton);
    const auto done = DrawList::place(*editor.views().aplyBtn);
    ASSERT_TRUE(buy && done);
    const Rect overlap = intersection(buy->rect, done->rect);
    EXPECT_TRUE(overlap.width <= 0 || overlap.height <= 0) << "buy covers Done's place";
    const int32_t prices[] = {0, 30, 40, 25};
    EXPECT_EQ(editor.views().priceOfItem->text(), std::to_string(prices[mode]));
    EXPECT_TRUE(editor.views().coinInfo->activeInHierarchy());
    EXPECT_TRUE(near(renderer.readPixel(int(centreOf(*editor.views().coinInfo).x),
                                        int(centreOf(*editor.views().coinInfo).y) - 30),
                     gold))
        << "the badge's gold rim";
}

// The heroine asks whether this is the look: her bubble leaves her face in view. Kept under editor/ of
// the screenshot folder in both languages.
class EditorQuestionTest : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { Localization::installed.reset(); }
};

TEST_P(EditorQuestionTest, TheQuestionBubbleLeavesTheFaceInView) {
    testing::EditorStage stage;
    stage.open();
    Localization::instance().setSelectedIndex(GetParam());
    stage.editor->completeTAped();
    stage.engine.runFor(2);
    SoftwareRenderer renderer{828, 1792};
    stage.engine.setRenderer(&renderer);
    stage.engine.runFrame();
    stage.engine.setRenderer(nullptr);
    ASSERT_TRUE(renderer
                    .savePng(testing::screenshotFolder("editor") /
                             (std::string("question_") + (GetParam() == 0 ? "ru" : "en") + ".png"))
                    .ok());

    TextDisplay& display = *stage.editor->views().textDisplay;
    ASSERT_TRUE(display.dialogVariantsUI->gameObject().activeInHierarchy()) << "the answers are open";
    const auto bubble = DrawList::place(*display.bubleImage->gameObject().parent());
    ASSERT_TRUE(bubble);
    const Rect bubbleOnScreen = Canvas::canvasToScreen(bubble->rect);
    DrawList frame;
    frame.collect(stage.engine);
    ASSERT_NE(frame.camera(), nullptr);
    const SpriteRenderer* figure = stage.editor->views().LeftChar->spriteRenderer;
    ASSERT_TRUE(figure && figure->sprite);
    const Rect world = figure->worldBounds();
    const Vec2 screen = Canvas::screenSize();
    const Vec2 a = frame.camera()->worldToScreen({world.x, world.y}, screen);
    const Vec2 b = frame.camera()->worldToScreen({world.xMax(), world.yMax()}, screen);
    const Rect body{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y)};
    // Her eyes, nose and mouth, in the figure's picture from 8 % to 22 % of its height below the top.
    const Rect features{body.x, body.y + body.height * 0.08f, body.width, body.height * 0.14f};
    const Rect overlap = intersection(bubbleOnScreen, features);
    EXPECT_TRUE(overlap.width <= 0 || overlap.height <= 0)
        << "bubble " << bubbleOnScreen.y << ".." << bubbleOnScreen.yMax() << ", face " << features.y << ".."
        << features.yMax();
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, EditorQuestionTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

std::string modeName(const ::testing::TestParamInfo<int32_t>& info) {
    static constexpr std::array<const char*, 4> names{"Body", "Hair", "Clothes", "Accessory"};
    return names[static_cast<size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryMode, EditorScreenshotTest,
                         ::testing::Values(SkinEditor::BodyMode, SkinEditor::HairMode,
                                           SkinEditor::ClothesMode, SkinEditor::AccessoryMode),
                         modeName);

} // namespace
} // namespace amorelle
