#pragma once

#include "ContentBuild.h"
#include "ContentCheck.h"

#include "content/ContentTypes.h"
#include "flow/AlertManager.h"
#include "flow/EpisodeUI.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/SelectEpisodesUI1.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/Localization.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SettingsStore.h"
#include "scenes/LoadEpisode.h"
#include "scenes/Novel.h"
#include "scenes/SkinEditorScene.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "story/Fade.h"
#include "support/GameServerProcess.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

namespace amorelle::testing {

// The demo novels built once for the whole test program, as the content server would publish them.
// It lives outside the tests' data directories, which are made and removed test by test, and goes
// when the test program ends.
inline const std::filesystem::path& builtDemoNovels() {
    struct Built {
        std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("amorelle-menu-content-" + std::to_string(::getpid()));
        Built() {
            std::filesystem::remove_all(folder);
            const auto novels = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels";
            const tool::ContentCheck check = tool::checkContent(novels);
            EXPECT_TRUE(check.findings.empty());
            auto summary = tool::buildContent(check, folder);
            EXPECT_TRUE(summary.ok()) << summary.error();
        }
        ~Built() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    };
    static const Built built;
    return built.folder;
}

// The run's services and the real menu scene, on the virtual clock, against the real game server on
// loopback and the demo catalogue. Waits are bounded in game seconds; the clock only runs while the
// engine waits for the server's answers on its worker threads.
class MenuStage {
public:
    static constexpr double answerWait = 600;
    static constexpr const char* publishedVersion = "1.0.0";

    explicit MenuStage(GameServerProcess& server, const std::filesystem::path& content = builtDemoNovels())
        : MenuStage(server.baseAddress(), server.pinnedKey(), content) {}
    // A server address where nothing answers stands for a server that cannot be reached.
    MenuStage(const std::string& serverAddress, const std::string& pinnedKey,
              const std::filesystem::path& content = builtDemoNovels()) {
        Canvas::setScreenSize({828, 1792});
        catalog =
            std::make_unique<ContentCatalog>(engine.mainThread(), content.string(), data.path() / "cache");
        registerContentTypes(*catalog);
        services = &createStoryServices(engine, *catalog);
        services->addComponent<RequestManager>(http, ServerSettings{serverAddress, pinnedKey});
        social = &services->addComponent<SocialManager>();
        manager = services->getComponent<MyGameManager>();
        manager->socialManager = social;
        social->alerts = AlertManager::instance;
        social->dataKeeper = manager->dataKeeper.get();
        engine.runFrame();
        registerLoadEpisodeScene(engine.scenes());
        registerSkinEditorScene(engine.scenes());
        engine.scenes().registerScene("Novel", [](Scene&) {});
    }
    ~MenuStage() { EpisodeData::instance.reset(); }
    MenuStage(const MenuStage&) = delete;
    MenuStage& operator=(const MenuStage&) = delete;

    // Loads the menu; the fields a test sets go in before its first frame starts it.
    SelectEpisodesUI1& load() {
        engine.scenes().loadScene(sceneNames::loadEpisode, LoadMode::Single);
        // The scene phase alone: the objects are made, nothing has started yet.
        engine.scenes().processLoads();
        menu = engine.scenes().activeScene().find("Menu")->getComponent<SelectEpisodesUI1>();
        // As new as the version the test server publishes, so that no update is asked for.
        menu->installedVersion = publishedVersion;
        return *menu;
    }
    // Loads the menu and runs until it is ready.
    bool openReady() {
        load();
        return engine.runUntil([this] { return menu->readiness().handelerOked(); }, answerWait);
    }
    // Logs the player in as an existing one who has played before.
    bool logInExistingPlayer() {
        bool answered = false;
        social->loginWithCompletion([&answered](ServerAnswer) { answered = true; });
        engine.runUntil([&answered] { return answered; }, answerWait);
        social->identity().firstEpisodeStarted();
        return social->isServerLogined();
    }
    bool runUntilScene(const std::string& name) {
        return engine.runUntil([&] { return activeSceneName() == name; }, answerWait);
    }
    // Whether a log line holds the text.
    bool logged(const std::string& part) const {
        for (const auto& line : log.lines())
            if (line.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::string activeSceneName() { return engine.scenes().activeScene().name(); }
    GameObject* find(const std::string& path) { return engine.scenes().activeScene().find(path); }
    EpisodeUI& tile(size_t index) { return *menu->episodeListUI_up->episodes.at(index); }

    LogCapture log;
    TempDataDir data;
    Engine engine;
    CurlHttpClient http{engine.mainThread()};
    std::unique_ptr<ContentCatalog> catalog;
    GameObject* services = nullptr;
    MyGameManager* manager = nullptr;
    SocialManager* social = nullptr;
    SelectEpisodesUI1* menu = nullptr;
};

} // namespace amorelle::testing
