// Every kind of scene drawn twice, by the software renderer and through the GPU (SDL's OpenGL renderer
// on Xvfb's llvmpipe), compared pixel by pixel: the window shows through the GPU what screenshots and
// headless runs draw in software. Both pictures of each scene are kept under gpu/ of the screenshot
// folder for a look by eye.
#include "EditorStage.h"
#include "MenuStage.h"
#include "scenes/story/StoryScene.h"
#include "support/ScreenshotFolder.h"
#include "support/LeakSanitizer.h"
#include "support/VirtualDisplay.h"

#include "platform/AcceleratedRenderer.h"
#include "platform/FileIO.h"
#include "platform/FrameDifference.h"
#include "platform/SoftwareRenderer.h"
#include "platform/SpriteRenderer.h"
#include "scenes/BuiltInScenes.h"
#include "story/BG_Mover.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace amorelle {
namespace {

constexpr int frameWidth = 828, frameHeight = 1792;

std::shared_ptr<Sprite> demoPicture(const std::string& path, Vec2 pivot = {0.5f, 0}) {
    auto bytes = readWholeFile(std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels" / path);
    EXPECT_TRUE(bytes.ok()) << path;
    if (!bytes.ok()) return nullptr;
    auto texture = Texture::decode(bytes.value(), path);
    EXPECT_TRUE(texture.ok()) << path;
    if (!texture.ok()) return nullptr;
    const auto& t = texture.value();
    return std::make_shared<Sprite>(t, Rect{0, 0, float(t->width()), float(t->height())}, pivot,
                                    Sprite::defaultPixelsPerUnit, path);
}

// A scene set up and settled on its engine; the holder keeps whatever the engine's scene leans on.
struct OpenScene {
    std::shared_ptr<void> holder;
    Engine* engine = nullptr;
};

struct SceneCase {
    const char* name;
    std::function<OpenScene(testing::GameServerProcess&)> open;
    // A GPU whose largest texture is smaller than the pictures, which then go up in tiles.
    int largestTexture = 0;
};

void PrintTo(const SceneCase& c, std::ostream* out) {
    *out << c.name;
}

OpenScene engineCheck(testing::GameServerProcess&) {
    auto engine = std::make_shared<Engine>();
    registerBuiltInScenes(engine->scenes());
    engine->scenes().loadScene(std::string(defaultSceneName()), LoadMode::Single);
    engine->runFrames(2);
    return {engine, engine.get()};
}

// A person speaking over the café, the heroine's figure and faces loaded as in play.
OpenScene story(testing::GameServerProcess&) {
    auto scene = std::make_shared<testing::StoryScene>();
    auto& hero = *scene->heroine;
    hero.bodies = {demoPicture("art/heroine/body0.png")};
    hero.clothesDesc = {
        SpritedDecription("Casual", "", demoPicture("art/heroine/clothes0_casual.png"), "0", 0, false)};
    hero.hairDesc = {SpritedDecription("Long", "", demoPicture("art/heroine/hair0_long.png"), "0", 0, false)};
    for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
        hero.emotions.push_back(demoPicture(std::string("art/heroine/face0_") + face + ".png"));
    scene->max->sprite = demoPicture("n1/art/persons/mark/figure.png");
    for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
        scene->max->emotions.push_back(demoPicture(std::string("n1/art/persons/mark/face") + face + ".png"));
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(testing::lines(1, 2, {"talk"}, -1));
    scene->useEpisode(std::move(graph), "talk\tПрости, трамвай встал посреди моста!\tSorry, the tram stopped "
                                        "in the middle of the bridge!\n");
    scene->social->setCoinsCount(120);
    scene->open();
    scene->controller->bgSprite->sprite = demoPicture("n1/backgrounds/cafe.png", {0.5f, 0.5f});
    scene->controller->bgMover->setBGOffset(-0.3f);
    scene->settle();
    return {scene, &scene->engine};
}

OpenScene menu(testing::GameServerProcess& server) {
    Localization::instance().setSelectedIndex(1);
    auto stage = std::make_shared<testing::MenuStage>(server);
    EXPECT_TRUE(stage->logInExistingPlayer());
    EXPECT_TRUE(stage->openReady());
    stage->engine.runFor(1);
    return {stage, &stage->engine};
}

OpenScene editor(testing::GameServerProcess&) {
    auto stage = std::make_shared<testing::EditorStage>();
    stage->progress().setValueForKey("clothesNum", 16);
    stage->open();
    stage->editor->modeSelected(SkinEditor::ClothesMode);
    stage->engine.runFor(1);
    return {stage, &stage->engine};
}

class AcceleratedFrame : public ::testing::TestWithParam<SceneCase> {
protected:
    static void SetUpTestSuite() {
        display = std::make_unique<testing::VirtualDisplay>();
        server = std::make_unique<testing::GameServerProcess>();
    }
    static void TearDownTestSuite() {
        server.reset();
        display.reset();
    }
    static inline std::unique_ptr<testing::VirtualDisplay> display;
    static inline std::unique_ptr<testing::GameServerProcess> server;
};

TEST_P(AcceleratedFrame, GpuFrameMatchesTheSoftwareFrame) {
    ASSERT_TRUE(display->use()) << "Xvfb did not start (the xvfb package installs it)";
    OpenScene scene = GetParam().open(*server);
    ASSERT_NE(scene.engine, nullptr);
    Engine& engine = *scene.engine;

    SoftwareRenderer software(frameWidth, frameHeight);
    engine.setRenderer(&software);
    engine.runFrame();
    engine.setRenderer(nullptr);

#ifdef AMORELLE_HAS_LSAN
    // The X11 and OpenGL libraries keep a few blocks until the process ends; they are not ours.
    __lsan::ScopedDisabler driverAllocations;
#endif
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("comparison", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        auto gpu = AcceleratedRenderer::create(window, AcceleratedRenderer::Output::Offscreen, frameWidth,
                                               frameHeight);
        ASSERT_TRUE(gpu.ok()) << gpu.error();
        (*gpu)->limitTextureSize(GetParam().largestTexture);
        // The very same frame: the engine's clock does not move between the two drawings.
        (*gpu)->render(engine);
        auto read = (*gpu)->readPixels();
        ASSERT_TRUE(read.ok()) << read.error();
        SDL_Surface* frame = read.value();

        const auto folder = testing::screenshotFolder("gpu");
        const std::string name = GetParam().name;
        EXPECT_TRUE(software.savePng(folder / (name + "_software.png")).ok());
        EXPECT_EQ(IMG_SavePNG(frame, (folder / (name + "_gpu.png")).string().c_str()), 0);

        const FrameDifference difference = compareFrames(software.target(), frame);
        EXPECT_LT(difference.mean, 0.5) << "mean difference per channel";
        EXPECT_LT(difference.farShare, 0.001) << "share of pixels that differ by more than a few steps";
        SDL_FreeSurface(frame);
        // Pictures and text lines keep their GPU copies past the renderer; they must not touch them.
        engine.runFrame();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

INSTANTIATE_TEST_SUITE_P(Scenes, AcceleratedFrame,
                         ::testing::Values(SceneCase{"EngineCheck", engineCheck}, SceneCase{"Story", story},
                                           SceneCase{"Menu", menu}, SceneCase{"Editor", editor},
                                           SceneCase{"StoryInSmallTextures", story, 256}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace amorelle
