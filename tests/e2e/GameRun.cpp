/*
 * Sets up the whole game in one process, headless, and plays it through its terminal view. The
 * constructor wires the services to the given server and content, start() opens a scene, and the
 * other methods press buttons, tap or wait by running the engine. The screen is collected again
 * before each reading or press, because button numbers hold only for the latest collection.
 * Several services are global, so the destructor resets those that would otherwise reach the next
 * run.
 */
#include "GameRun.h"

#include "app/TerminalDescriptions.h"
#include "content/ContentTypes.h"
#include "flow/AlertManager.h"
#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/DataDirectory.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/NullAudioDevice.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SettingsStore.h"
#include "scenes/BuiltInScenes.h"
#include "scenes/Novel.h"
#include "server/PinnedKeyCertificateCheck.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "support/GameServerProcess.h"

#include <SDL.h>

namespace amorelle::testing {

GameRun::GameRun(const GameServerProcess& server, const std::filesystem::path& dataDir,
                 const std::string& content)
    : mixer(std::make_unique<NullAudioDevice>(
          [] { return Engine::exists() ? Engine::current().time() : 0.0; })),
      renderer(414, 896) {
    // The folder is set before settings are touched, and any store from an earlier run is dropped,
    // so that settings are read from this run's folder.
    DataDirectory::setPath(dataDir);
    SettingsStore::installed.reset();
    Canvas::setScreenSize({414, 896});
    describeGameForTerminal(view);
    catalog = std::make_unique<ContentCatalog>(
        engine.mainThread(), content, dataDir / "content-cache",
        contentCertificateCheck(content, server.baseAddress(), server.pinnedKey()));
    registerContentTypes(*catalog);
    services = &createStoryServices(engine, *catalog);
    // The player reads English whatever the machine speaks, as with --lang en: the manager has just
    // picked the device's language.
    Localization::instance().setSelectedIndex(1);
    // Saved as well as selected, so the choice is in the settings that a later run on the same
    // folder reads.
    SettingsStore::shared().setInt("lang", 1);
    SettingsStore::shared().save();
    // Added before the advertisements are set up below, which look this component up and
    // dereference it.
    services->addComponent<RequestManager>(http, ServerSettings{server.baseAddress(), server.pinnedKey()});
    social = &services->addComponent<SocialManager>();
    manager = services->getComponent<MyGameManager>();
    manager->socialManager = social;
    social->alerts = AlertManager::instance;
    social->dataKeeper = manager->dataKeeper.get();
    ads = std::make_unique<HouseAdNetwork>(*services->getComponent<RequestManager>(), adScreen,
                                           social->adUnits());
    social->useAdvertisements(*ads, social->adUnits());
    auto reachability = std::make_unique<ScriptedReachability>();
    // The raw pointer is taken before ownership moves to the global slot; it is valid until the
    // destructor resets that slot.
    network = reachability.get();
    NetworkReachability::installed.install(std::move(reachability));
    social->notificationManger = &notifications;
    registerBuiltInScenes(engine.scenes());
}

GameRun::~GameRun() {
    EpisodeData::instance.reset();
    NetworkReachability::installed.reset();
    Localization::installed.reset();
}

void GameRun::start(const std::string& firstScene) {
    engine.runFrame();
    engine.scenes().loadScene(firstScene, LoadMode::Single);
    engine.runFrame();
}

std::string GameRun::screen() {
    view.collect(engine);
    return view.text();
}

std::string GameRun::sceneName() {
    return engine.scenes().activeScene().name();
}

// Returns false if the scene has not come up within stepLimit game seconds.
bool GameRun::runUntilScene(const std::string& name) {
    return engine.runUntil([&] { return sceneName() == name; }, stepLimit);
}

bool GameRun::runUntilScreenHas(const std::string& text) {
    return engine.runUntil([&] { return screen().find(text) != std::string::npos; }, stepLimit);
}

// Returns false when no button holds the words or when the press is refused; only the first match
// is tried.
bool GameRun::press(const std::string& words) {
    view.collect(engine);
    const auto& buttons = view.buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i].label.find(words) == std::string::npos) continue;
        // The view numbers buttons from 1, as the player sees them, so index 0 is pressed as 1.
        if (!view.press(static_cast<int>(i + 1), input)) return false;
        engine.runFrames(2);
        return true;
    }
    return false;
}

bool GameRun::pressEndingWith(const std::string& words) {
    view.collect(engine);
    const auto& buttons = view.buttons();
    for (size_t i = 0; i < buttons.size(); ++i) {
        // Matching the end alone still works when the words before it change.
        if (!buttons[i].label.ends_with(words)) continue;
        if (!view.press(static_cast<int>(i + 1), input)) return false;
        engine.runFrames(2);
        return true;
    }
    return false;
}

// Sends a Return key press through the same input handler that real events use, then runs one
// frame so the game sees it.
void GameRun::tap() {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_RETURN;
    input.handle(event);
    engine.runFrame();
}

void GameRun::snapshot(const std::string& caption) {
    renderer.render(engine);
    sheet.add(renderer, caption);
}

void GameRun::settle() {
    // Waits for background work to drain, then runs one more game second for what its results set
    // off. The outcome of the wait is not reported, so after stepLimit the run simply goes on.
    engine.runUntil([&] { return engine.mainThread().outstandingWork() == 0; }, stepLimit);
    engine.runFor(1);
}

} // namespace amorelle::testing
