// The first scene and the frame's overlays drawn whole by the software renderer at the reference phone
// size, in both languages; each picture is kept in the screenshot folder's flow/.
#include "scenes/FlowScenes.h"

#include "content/ContentTypes.h"
#include "flow/SceneNames.h"
#include "story/Fade.h"
#include "flow/AlertManager.h"
#include "flow/LoaderUI.h"
#include "flow/MyGameManager.h"
#include "flow/PreloadSceneController.h"
#include "persistence/EpisodeData.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "platform/SoftwareRenderer.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "support/TempDataDir.h"
#include "support/ScreenshotFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace amorelle {
namespace {

bool near(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
}

// No game server in these pictures: every post fails at once.
class OfflineHttp final : public HttpClient {
public:
    void post(HttpRequest, Completion done) override {
        HttpResponse response;
        response.isNetworkError = true;
        done(std::move(response));
    }
};

const Color paper = Color::rgb(0xFFFDF8);
const Color rose = Color::rgb(0xE0527A);

class FlowScenesTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        Canvas::setScreenSize({828, 1792});
        SettingsStore::shared().setInt("firstStart", 1);
        SettingsStore::shared().setInt("lang", GetParam());
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        // As the game registers them: the first scene reads the menu's catalogue ahead.
        registerContentTypes(*catalog);
        GameObject& services = createStoryServices(engine, *catalog);
        buildFlowFrame(services);
        manager = MyGameManager::instance;
        GameObject& socialObject = services.createChild("Social");
        socialObject.addComponent<RequestManager>(http, ServerSettings{"https://127.0.0.1:1/", "00"});
        social = &socialObject.addComponent<SocialManager>();
        manager->socialManager = social;
        registerFlowScenes(engine.scenes());
        engine.scenes().registerScene("LoadEpisode", [](Scene&) {});
        engine.runFrame();
        // The run's fade starts black and is drawn over every scene; overlays open on a clear screen.
        manager->fade->MakeAllBlack(false, nullptr);
        engine.runFor(1);
        // The player's identifier, as a run finds it stored.
        SettingsStore::shared().setString("u_id", "5081");
        social->getServerUID();
        folder = testing::screenshotFolder("flow");
    }
    void TearDown() override { EpisodeData::instance.reset(); }

    void draw(const std::string& name) {
        engine.setRenderer(&renderer);
        engine.runFrames(2);
        ASSERT_TRUE(renderer.savePng(folder / (name + "_" + (GetParam() == 0 ? "ru" : "en") + ".png")).ok());
    }
    Color at(float x, float yFromTop) const {
        return renderer.readPixel(static_cast<int>(x), static_cast<int>(yFromTop));
    }
    void open(std::string_view name) {
        manager->sceneManager->loadSceneAdditive(std::string(name));
        engine.runFrames(2);
    }

    testing::TempDataDir data;
    OfflineHttp http;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
    SocialManager* social = nullptr;
    SoftwareRenderer renderer{828, 1792};
    std::filesystem::path folder;
};

TEST_P(FlowScenesTest, TheFirstSceneShowsTheLogoAndOpensTheMenuBehindBlackSoon) {
    // As at the start of a run: the fade is black.
    manager->fade->MakeAllBlack(true, nullptr);
    engine.runFor(1);
    engine.scenes().loadScene(sceneNames::preload, LoadMode::Single);
    // The logo is the first frame, with no fade in from black to sit through.
    engine.runFrames(2);
    draw("preload");
    EXPECT_TRUE(near(at(414, 896 - 120), rose)) << "the logo's heart";
    engine.runFor(PreloadSceneController::waitSeconds - 0.1);
    EXPECT_FALSE(engine.scenes().isLoaded("LoadEpisode")) << "the logo is there long enough to be seen";
    // The menu comes behind black, within half a second of the start.
    engine.runFor(0.5 - PreloadSceneController::waitSeconds + 0.1);
    EXPECT_TRUE(engine.scenes().isLoaded("LoadEpisode"));
    EXPECT_TRUE(manager->fade->Faded());
}

TEST_P(FlowScenesTest, TheLoaderShowsTheNovelsPictureBehindTheBarAndTips) {
    auto bytes = readWholeFile(std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels/n1/backgrounds/cafe.png");
    ASSERT_TRUE(bytes.ok());
    auto texture = Texture::decode(bytes.value(), "cafe");
    ASSERT_TRUE(texture.ok());
    const auto& t = texture.value();
    manager->showLoader(true);
    manager->loader->setImageForBG(
        std::make_shared<Sprite>(t, Rect{0, 0, float(t->width()), float(t->height())}, Vec2{0.5f, 0.5f},
                                 Sprite::defaultPixelsPerUnit, "cafe"));
    manager->setLoaderProcent(0.3f);
    engine.runFor(1); // the tip has faded in
    draw("loader");
    const std::string percent = LoaderUI::percentText(LoaderUI::shownFraction(0.3f));
    EXPECT_EQ(percent, "60.00%");
    // The bar's fill reaches 0.6 of its span from the track's left edge (124 from the left).
    EXPECT_TRUE(near(at(124 + 65 + 0.6f * 515 - 10, 1792 - 134), rose));
    EXPECT_FALSE(near(at(124 + 65 + 0.6f * 515 + 20, 1792 - 134), rose));
    EXPECT_FALSE(near(at(414, 600), Color::rgb(0x3B2A4D))) << "the picture covers the plum ground";
}

TEST_P(FlowScenesTest, TheAlertIsAPaperCardWithItsButtons) {
    AlertManager::instance->showAlert(Localization::instance().getText("Внимание"),
                                      Localization::instance().getText("login_err"), true, true, nullptr);
    draw("alert");
    EXPECT_TRUE(near(at(94, 896), paper));
    EXPECT_TRUE(near(at(414 + 150, 896 + 220 - 80 - 10), rose)) << "OK on the right";
    AlertManager::instance->showInternetAlert();
    draw("alert_internet");
    EXPECT_TRUE(near(at(414, 896 + 220 - 80 - 10), rose)) << "OK alone takes the middle";
}

TEST_P(FlowScenesTest, TheSettingsWindowShowsTheSwitchesLanguageAndLogIns) {
    SettingsStore::shared().setInt("sound", 0);
    SettingsStore::shared().setInt("FX", 1);
    open(sceneNames::settings);
    draw("settings");
    EXPECT_TRUE(near(at(64, 896), paper));
    Scene* settings = nullptr;
    for (Scene* scene : engine.scenes().scenesInOrder())
        if (scene->name() == sceneNames::settings) settings = scene;
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->find("Canvas/Card/VK"), nullptr);
    // Music off: its knob on the left; effects on: on the right.
    EXPECT_LT(settings->find("Canvas/Card/Music/Switch/Knob")->rectTransform()->anchoredPosition.x, 0);
    EXPECT_GT(settings->find("Canvas/Card/Effects/Switch/Knob")->rectTransform()->anchoredPosition.x, 0);

    // The language is cycled in this very window: what the terminal player reads of its buttons follows.
    const Button* music = settings->find("Canvas/Card/Music/Switch")->getComponent<Button>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->label, Localization::instance().getText("settings_music"));
    const std::string before = music->label;
    Localization::instance().setSelectedIndex(1 - GetParam());
    engine.runFrame();
    EXPECT_EQ(music->label, Localization::instance().getText("settings_music"));
    EXPECT_NE(music->label, before);
}

TEST_P(FlowScenesTest, TheReportFormShowsTheIdentifierAndTheField) {
    manager->showBugReport([](std::string) {});
    engine.runFrames(2);
    draw("report");
    Scene* report = nullptr;
    for (Scene* scene : engine.scenes().scenesInOrder())
        if (scene->name() == sceneNames::report) report = scene;
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->find("Canvas/Card/Identifier")->getComponent<Text>()->text(), "5081");
    EXPECT_TRUE(near(at(414, 896 - 50), Color::rgb(0xFFFFFF))) << "the field";
}

TEST_P(FlowScenesTest, TheLoginSuggestionOffersBothWays) {
    open(sceneNames::loginAlert);
    draw("login_alert");
    EXPECT_TRUE(near(at(414 + 150, 896 + 310 - 80 - 10), rose));
}

TEST_P(FlowScenesTest, TheBusyOverlayVeilsTheScreen) {
    open(sceneNames::simpleLoader);
    draw("simple_loader");
    EXPECT_TRUE(near(at(414, 896 - 46), paper)) << "the first dot";
}

INSTANTIATE_TEST_SUITE_P(, FlowScenesTest, ::testing::Values(0, 1), [](const auto& info) {
    return info.param == 0 ? std::string("ru") : std::string("en");
});

} // namespace
} // namespace amorelle
