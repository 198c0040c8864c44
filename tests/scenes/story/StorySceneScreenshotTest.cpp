/*
 * Plays small dialogue graphs in the real story scene, draws the result with the software
 * renderer, and checks both the saved picture's pixels and the state of the widgets behind it.
 * SetUp picks the language and dresses the characters, a test builds its graph, play() opens the
 * scene and draws a first frame, and save() writes the frame drawn last. That order matters:
 * content and settings go in before play(), and a later change needs another frame before a pixel
 * is read. The test parameter is the language index, 0 for Russian and 1 for English.
 */
#include "StoryScene.h"

#include "flow/settingsWindow.h"
#include "platform/Button.h"
#include "platform/FileIO.h"
#include "platform/Image.h"
#include "platform/ReaderSettings.h"
#include "platform/ScrollRect.h"
#include "platform/Slider.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "story/BG_Mover.h"
#include "story/Character_HERO.h"
#include "scenes/FlowScenes.h"
#include "story/DialogVariantsUI.h"
#include "story/StoryPacer.h"
#include "support/ScreenshotFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace amorelle::testing {
namespace {

// The pictures are read from the source tree named at build time, so the tests need that tree on
// the machine they run on.
const std::filesystem::path art = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels";

// A picture of the demo novels, standing on its feet as content pictures do.
std::shared_ptr<Sprite> demoPicture(const std::string& path, Vec2 pivot = {0.5f, 0}) {
    // EXPECT with an early return stands in for ASSERT, which GoogleTest allows only in functions
    // returning void. A picture that can't be read or decoded fails the test and comes back as
    // null.
    auto bytes = readWholeFile(art / path);
    EXPECT_TRUE(bytes.ok()) << path;
    if (!bytes.ok()) return nullptr;
    auto texture = Texture::decode(bytes.value(), path);
    EXPECT_TRUE(texture.ok()) << path;
    if (!texture.ok()) return nullptr;
    const auto& t = texture.value();
    return std::make_shared<Sprite>(t, Rect{0, 0, float(t->width()), float(t->height())}, pivot,
                                    Sprite::defaultPixelsPerUnit, path);
}

// Each channel may differ by less than 0.04, about 10 steps of 255, which leaves room for blending
// and rounding. Alpha is not compared.
bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
}

const Color paper = Color::rgb(0xFFFDF8);
const Color gold = Color::rgb(0xF4B942);

// The story scene drawn whole by the software renderer at the reference phone size, with the demo
// novels' heroine, a person and a background, in both languages. Each picture is kept for a look by eye
// in the screenshot folder's story/.
class StorySceneScreenshotTest : public ::testing::TestWithParam<int> {
protected:
    // One row per line of the table: key, Russian, English, parted by tabs. Only the \n ends a
    // row; neighbouring literals are joined by the compiler, so a long text may be broken
    // anywhere.
    static constexpr const char* table =
        "think\tЕсли он опоздает ещё раз, я уйду, честное слово.\tIf he is late once more, I am leaving, I "
        "promise.\n"
        "talk\tПрости, трамвай встал посреди моста! Я бежал всю дорогу.\tSorry, the tram stopped in the "
        "middle "
        "of the bridge! I ran all the way.\n"
        "narrate\tВ кафе пахло корицей и мокрыми зонтами.\tThe café smelled of cinnamon and wet umbrellas.\n"
        "q\tЧто ему ответить?\tWhat do I tell him?\n"
        "o_kind\tНичего, я тоже только пришла\tIt's fine, I just got here too\n"
        "o_cold\tПромолчать\tSay nothing\n"
        "o_bold\tПоцеловать его в щёку\tKiss him on the cheek\n"
        "o_leave\tУйти, не оглядываясь\tLeave without looking back\n";

    // The scene member is built before SetUp runs and starts in English, so the language is set
    // here, after that and before play() opens the story.
    void SetUp() override {
        Localization::instance().setSelectedIndex(GetParam());
        auto& hero = *scene.heroine;
        hero.bodies = {demoPicture("art/heroine/body0.png")};
        // Assigning replaces the pictureless "Casual" entry that StoryScene's constructor added;
        // appending would leave that entry at index 0.
        hero.clothesDesc = {
            SpritedDecription("Casual", "", demoPicture("art/heroine/clothes0_casual.png"), "0", 0, false)};
        hero.hairDesc = {
            SpritedDecription("Long", "", demoPicture("art/heroine/hair0_long.png"), "0", 0, false)};
        // Pushed in the order of the digits in the file names, so a face's digit and its place in
        // the list agree. Keep that order when adding a face.
        for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
            hero.emotions.push_back(demoPicture(std::string("art/heroine/face0_") + face + ".png"));
        scene.max->sprite = demoPicture("n1/art/persons/mark/figure.png");
        for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
            scene.max->emotions.push_back(
                demoPicture(std::string("n1/art/persons/mark/face") + face + ".png"));
        folder = testing::screenshotFolder("story");
    }

    // The episode has to be in place before open(), which starts the story. The renderer is
    // attached last, so the opening frames are not drawn by it, and the single frame after that
    // gives save() and at() a picture to work on.
    void play(DialogueGraph graph) {
        scene.useEpisode(std::move(graph), table);
        scene.social->setCoinsCount(120);
        scene.open();
        // The controller is only found by open(), so the background can't be set earlier. It hangs
        // on its centre, unlike the figures, which stand on their feet.
        scene.controller->bgSprite->sprite = demoPicture("n1/backgrounds/cafe.png", {0.5f, 0.5f});
        scene.controller->bgMover->setBGOffset(-0.3f);
        scene.settle();
        scene.engine.setRenderer(&renderer);
        scene.engine.runFrame();
    }

    std::string language() const { return GetParam() == 0 ? "ru" : "en"; }
    // Writes whatever was drawn last, for example speech_en.png. The ASSERT leaves only this
    // helper: after a failed write the calling test is marked failed but goes on.
    void save(const std::string& name) {
        ASSERT_TRUE(renderer.savePng(folder / (name + "_" + language() + ".png")).ok());
    }
    // A point of the canvas, from its top-left, in the screenshot.
    Color at(float x, float yFromTop) const {
        // The canvas point is used as a pixel without scaling, which holds because the renderer
        // has the reference size.
        return renderer.readPixel(static_cast<int>(x), static_cast<int>(yFromTop));
    }
    // The bubble's text box is 600 wide around the bubble's anchor, 292 below the top.
    bool textDrawnAround(float centreFromTop) const {
        // Samples every fourth pixel in a band 40 high: 140 columns by 10 rows, 1400 points. The
        // columns run from 134 up to 694, centred on 414, the middle of the 828 wide screen.
        // Letters are thin and their blended edges miss the ink colour, so a little over ten hits
        // is enough.
        int inky = 0;
        for (float x = 134; x < 694; x += 4)
            for (float y = centreFromTop - 20; y < centreFromTop + 20; y += 4)
                inky += near(at(x, y), Color::rgb(0x2B2233)) ? 1 : 0;
        return inky > 10;
    }

    StoryScene scene;
    // The pixel positions written out in these tests are measured for this size; another size
    // means measuring them again.
    SoftwareRenderer renderer{828, 1792};
    std::filesystem::path folder;
};

TEST_P(StorySceneScreenshotTest, ThoughtOfTheHeroine) {
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueInfo node = lines(1, 0, {"think"}, -1);
    node.replicas[0].emotion = DialogueEmotion::Thinked;
    graph.dialogNodes.push_back(node);
    play(graph);
    save("thought");
    EXPECT_EQ(scene.bubble().bubleImage->sprite->name(), "think");
    // x = 120 lies left of the first column textDrawnAround samples, so the point shows the
    // bubble's fill and not a letter.
    EXPECT_TRUE(near(at(120, 292 + 195), paper)) << "the thought bubble's body around the text";
    // The offsets 195, 105 and 9 used in these tests equal (pivot y - 0.5) * 300 for the text
    // pivots 1.15, 0.85 and 0.53 that TextDisplayTest expects. A changed pivot therefore moves the
    // sampled band too.
    EXPECT_TRUE(textDrawnAround(292 + 195));
    // The plate may be on or off here; what must not happen is a visible plate with no name on it.
    EXPECT_FALSE(scene.bubble().namePlate->activeSelf() && scene.bubble().nextDisplayPersonaName.empty());
}

// Her glasses stay on over a face other than the default.
TEST_P(StorySceneScreenshotTest, HeroineKeepsHerGlassesOnEveryFace) {
    scene.heroine->accessDesc = {
        SpritedDecription("Glasses", "", demoPicture("art/heroine/accessory0_glasses.png"), "0", 0, false)};
    // Index 0 is the pair of glasses added just above, the only accessory she has.
    scene.progress().setAccessoriesNum(0);
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueInfo node = lines(1, 1, {"think"}, -1);
    node.replicas[0].emotion = DialogueEmotion::Surprised;
    graph.dialogNodes.push_back(node);
    play(graph);
    scene.engine.runFor(1);
    save("glasses");
    const Character_HERO& heroine = *scene.controller->HeroCHar;
    ASSERT_NE(heroine.accessSpriteRender->sprite, nullptr);
    ASSERT_NE(heroine.currentEmo->sprite, nullptr) << "the surprised face is on";
    // A face can be on either of two renderers, currentEmo or animEmo, so the glasses must sort
    // strictly above both; an equal order fails.
    EXPECT_GT(heroine.accessSpriteRender->sortingOrder, heroine.currentEmo->sortingOrder);
    EXPECT_GT(heroine.accessSpriteRender->sortingOrder, heroine.animEmo->sortingOrder);
}

// Person 2 is Max, whose lines come in the right-hand bubble with his name on the plate, in the
// language of the run.
TEST_P(StorySceneScreenshotTest, SpeechOfAPerson) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"talk"}, -1));
    play(graph);
    save("speech");
    EXPECT_EQ(scene.bubble().bubleImage->sprite->name(), "talk_right");
    EXPECT_TRUE(near(at(100, 292 + 105), paper));
    EXPECT_TRUE(textDrawnAround(292 + 105));
    EXPECT_TRUE(scene.bubble().namePlate->activeSelf());
    EXPECT_EQ(scene.bubble().personaName->text(), GetParam() == 0 ? "Макс" : "Max");
}

// Person -1 is the narrator: the centred bubble and no name plate at all.
TEST_P(StorySceneScreenshotTest, NarratorLine) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, -1, {"narrate"}, -1));
    play(graph);
    save("narrator");
    EXPECT_EQ(scene.bubble().bubleImage->sprite->name(), "talk_center");
    EXPECT_TRUE(near(at(100, 292 + 9), paper));
    EXPECT_TRUE(textDrawnAround(292 + 9));
    EXPECT_FALSE(scene.bubble().namePlate->activeSelf());
}

// Four options: 0 and 3 are free, 1 hangs on a condition, 2 costs 25 of the 120 coins play()
// gives. On screen the free ones come first, as 0, 1, 3, and the paid one follows them.
TEST_P(StorySceneScreenshotTest, ChoiceWithAPaidAndADimmedOption) {
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueCaseInfo choice("answer", "q", 1);
    choice.payVariants = true;
    choice.caseVariants.resize(4);
    choice.caseVariants[0].text = "o_kind";
    choice.caseVariants[1].text = "o_cold";
    choice.caseVariants[1].isCondition = true;
    choice.caseVariants[1].condParName = "anger";
    choice.caseVariants[1].condition.cond = ConditionEnum::larger;
    choice.caseVariants[2].text = "o_bold";
    choice.caseVariants[2].isPaid = true;
    choice.caseVariants[2].price = 25;
    choice.caseVariants[3].text = "o_leave";
    // One exit for each option, in the same order; -1 ends the story.
    choice.outNodesids = {-1, -1, -1, -1};
    graph.caseNodes.push_back(choice);
    scene.social->fakeContent();
    play(graph);
    scene.engine.runFor(0.5);
    save("choice");
    DialogVariantsUI& list = *scene.bubble().dialogVariantsUI;
    ASSERT_TRUE(list.gameObject().activeSelf());
    // This is the paid option's index in caseVariants, not the place of its button, which is last.
    EXPECT_EQ(list.needpay, 2);
    EXPECT_EQ(list.texts.back()->text(), "25");
    // The option whose condition isn't met stays in the list with a faded label instead of being
    // left out.
    EXPECT_FLOAT_EQ(list.texts[1]->color.a, DialogVariantsUI::dimmedAlpha);
    // The paid button is the fourth one on, below the three free options, and drawn gold.
    const auto paid = DrawList::place(*list.buttons.back());
    // place() may give nothing, so this has to hold before the rectangle is read below.
    ASSERT_TRUE(paid.has_value());
    const Vec2 centre = Canvas::canvasToScreen(paid->rect.center());
    // Read well to the left of the centre, to hit the button's gold fill and not the middle of its
    // label.
    EXPECT_TRUE(near(at(centre.x - 250, centre.y), gold));
    // A line of every option is readable: none is wider than its button.
    for (Text* label : list.texts) EXPECT_LE(label->lineCount(), 2) << label->text();
}

// More options than fit: each has a button of its own in the scrolling column, the paid one last,
// and the first ones are in view.
TEST_P(StorySceneScreenshotTest, ChoiceWithMoreOptionsThanFit) {
    DialogueGraph graph;
    graph.startIndex = 1;
    DialogueCaseInfo choice("answer", "q", 1);
    choice.payVariants = true;
    // Both lists are emptied first, so that the loop's seven options and seven exits are all there
    // is and their indices match.
    choice.caseVariants.clear();
    choice.outNodesids.clear();
    // Texts repeat on purpose of no rule but position: options are told apart by index, so equal
    // labels still get a button each.
    for (const char* text : {"o_kind", "o_cold", "o_leave", "o_kind", "o_cold", "o_bold", "o_leave"}) {
        DialogueCaseVariant option;
        option.text = text;
        choice.caseVariants.push_back(option);
        choice.outNodesids.push_back(-1);
    }
    // The paid option is sixth of seven in the data, yet its button is expected last: 0, 1, 2, 3,
    // 4, 6, then 5.
    choice.caseVariants[5].isPaid = true;
    choice.caseVariants[5].price = 25;
    graph.caseNodes.push_back(choice);
    scene.social->fakeContent();
    play(graph);
    scene.engine.runFor(0.5);
    save("choice_long");
    DialogVariantsUI& list = *scene.bubble().dialogVariantsUI;
    ASSERT_TRUE(list.gameObject().activeSelf());
    int on = 0;
    // Only buttons that are switched on count, so a spare one that is off would not disturb the
    // sum.
    for (GameObject* button : list.buttons) on += button->activeSelf() ? 1 : 0;
    EXPECT_EQ(on, 7) << "six free options and the paid one";
    EXPECT_EQ(list.texts.back()->text(), "25");

    // Scrolled to its end, the paid button stands whole above the screen's bottom.
    ScrollRect* scroll = list.gameObject().getComponentInChildren<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // Position 0 is the lower end of the column. The frame after it lets the scroll reach the
    // layout and the picture before either is read.
    scroll->setNormalizedPosition(0);
    scene.engine.runFrame();
    save("choice_long_scrolled");
    const auto paid = DrawList::place(*list.buttons.back());
    ASSERT_TRUE(paid.has_value());
    // Both edges are checked against the screen height, so the result doesn't depend on which of
    // them ends up lower after the conversion.
    EXPECT_LE(Canvas::canvasToScreen(Vec2{0, paid->rect.y}).y, 1792);
    EXPECT_LE(Canvas::canvasToScreen(Vec2{0, paid->rect.yMax()}).y, 1792);
}

// Letter by letter: the picture is taken with the line half typed, its lines already where the whole
// line puts them.
TEST_P(StorySceneScreenshotTest, LineHalfTyped) {
    // Stored before play(), so that the story opens with this typing speed already in the
    // settings.
    ReaderSettings reader;
    reader.lettersPerSecond = ReaderSettings::textSpeeds[3];
    reader.store(SettingsStore::shared());
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"talk"}, -1));
    play(graph);
    scene.engine.runFor(1.2);
    save("typing");
    ASSERT_TRUE(scene.bubble().revealing());
    const int letters = scene.bubble().revealedLetters();
    EXPECT_GT(letters, 10);
    // Integer arithmetic: a line of 71 letters, say, gives 213 / 4 = 53 as the limit. The bounds
    // are wide because the two languages differ in length.
    EXPECT_LT(letters, scene.bubble().lineLetters() * 3 / 4);
    // The band sits 40 above the middle of the text box, where the first row of a text of several
    // rows belongs. Were the typed part laid out by itself, a short beginning would be centred
    // lower.
    EXPECT_TRUE(textDrawnAround(292 + 105 - 40)) << "the first line is being typed";
}

// The history over the story, with auto on: its pill is rose, the others outlined.
TEST_P(StorySceneScreenshotTest, HistoryOverTheStory) {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 0, {"think"}, 2));
    graph.dialogNodes.push_back(lines(2, 2, {"talk"}, 3));
    graph.dialogNodes.push_back(lines(3, -1, {"narrate", "q"}, -1));
    play(graph);
    // Three taps show four lines: node 1, node 2, then both lines of node 3. That is where the
    // four history entries at the end come from.
    for (int tap = 0; tap < 3; ++tap) {
        scene.tap();
        scene.settle();
    }
    // Switched on only after the taps, so the story can't turn a line by itself between them. The
    // frame redraws the pill before its colour is read.
    scene.controller->pacer->setAuto(true);
    scene.engine.runFrame();
    EXPECT_TRUE(near(at(828 - 24 - 14, 1792 - 32 - 36), Color::rgb(0xE0527A))) << "auto is on";
    EXPECT_TRUE(near(at(828 - 24 - 14 - 186, 1792 - 32 - 36), paper)) << "skip is off";
    Scene& story = scene.engine.scenes().activeScene();
    story.find("Canvas/Reading/History")->getComponent<Button>()->click();
    scene.engine.runFrame();
    save("history");
    ASSERT_TRUE(story.find("Canvas/History")->activeInHierarchy());
    EXPECT_TRUE(near(at(414, 1300), paper)) << "the card";
    EXPECT_EQ(scene.bubble().history().entries().size(), 4u);
}

// The settings over the story: the music at 60 %, the effects full, the text speed named.
TEST_P(StorySceneScreenshotTest, SettingsWithTheVolumeSliders) {
    ReaderSettings reader;
    reader.musicVolume = 60;
    reader.lettersPerSecond = ReaderSettings::textSpeeds[2];
    reader.store(SettingsStore::shared());
    SettingsStore::shared().setInt("sound", 1);
    SettingsStore::shared().setInt("FX", 1);
    // The settings scene must be registered before the menu button asks for it.
    registerFlowScenes(scene.engine.scenes());
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"talk"}, -1));
    play(graph);
    scene.controller->topMenuButtonTaped(0);
    scene.engine.runFor(1);
    save("settings");
    // The settings lie over the story as a scene of their own, so they are looked up by scene
    // name.
    Scene* settings = scene.engine.scenes().find("settings");
    ASSERT_NE(settings, nullptr);
    auto* window = settings->find("Settings")->getComponent<settingsWindow>();
    ASSERT_NE(window, nullptr);
    // The stored 60 is a percentage and the slider runs from 0 to 1. The test sets no effects
    // volume, so the full slider below rests on the default.
    EXPECT_FLOAT_EQ(window->musicSlider->value(), 0.6f);
    EXPECT_FLOAT_EQ(window->effectsSlider->value(), 1);
    EXPECT_EQ(window->speedText->text(), GetParam() == 0 ? "Обычно" : "Normal");
}

// The suffix in the test name follows the same 0 and 1 as language(), so a failing case and its
// picture are easy to match.
INSTANTIATE_TEST_SUITE_P(BothLanguages, StorySceneScreenshotTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Russian" : "English"; });

} // namespace
} // namespace amorelle::testing
