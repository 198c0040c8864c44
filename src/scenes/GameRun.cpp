#include "scenes/GameRun.h"

#include "content/ContentTypes.h"
#include "flow/AlertManager.h"
#include "flow/DesktopRewardServices.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/NetworkReachability.h"
#include "platform/SceneSystem.h"
#include "scenes/FlowScenes.h"
#include "scenes/Novel.h"
#include "server/FlowServices.h"
#include "server/PinnedKeyCertificateCheck.h"
#include "server/RequestManager.h"
#include "server/SocialLogin.h"
#include "server/SocialManager.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserReachability.h"
#endif

namespace amorelle {

namespace {

// The account manager's busy overlay is the game manager's "simpleLoader".
class ManagerBusyOverlay final : public BusyOverlay {
public:
    // The manager is looked up at each call instead of being kept, so a request made while there
    // is no game manager does nothing.
    void showOrHideSimpleLoader(bool show) override {
        if (MyGameManager::instance) MyGameManager::instance->showOrHideSimpleLoader(show);
    }
};

} // namespace

// The probe sits in a static slot and not in the run, so ending the run has to take it out by
// hand.
GameRun::~GameRun() {
    NetworkReachability::installed.reset();
}

Result<std::unique_ptr<GameRun>> startGame(Engine& engine, const GameRunSettings& settings) {
    if (settings.content.empty())
        return Error{
            "the game needs its content: --content URL|DIR, AMORELLE_CONTENT or \"content\" in the config"};
    auto run = std::make_unique<GameRun>();
    run->catalog = std::make_unique<ContentCatalog>(
        engine.mainThread(), settings.content, ContentCatalog::defaultCacheFolder(),
        contentCertificateCheck(settings.content, settings.server, settings.pinnedKey));
    registerContentTypes(*run->catalog);
    // The menu and the story ask whether the game server can be reached before they go to it.
#ifdef __EMSCRIPTEN__
    NetworkReachability::installed.install(std::make_unique<BrowserReachability>());
#else
    // An address that yields no endpoint leaves the probe uninstalled; the start still goes on.
    if (auto endpoint = endpointOf(settings.server))
        NetworkReachability::installed.install(std::make_unique<ServerReachability>(*endpoint));
#endif
    run->http = HttpClient::forThisPlatform(engine.mainThread());
    run->busy = std::make_unique<ManagerBusyOverlay>();
    run->vk = std::make_unique<DesktopVkLogin>();
    run->facebook = std::make_unique<DesktopFacebookLogin>();

    GameObject& services = createStoryServices(engine, *run->catalog);
    // Relies on createStoryServices having just added the MyGameManager component, because the
    // instance is dereferenced without a test.
    MyGameManager& manager = *MyGameManager::instance;
    GameObject& account = services.createChild("Account");
    account.addComponent<RequestManager>(*run->http, ServerSettings{settings.server, settings.pinnedKey});
    auto& social = account.addComponent<SocialManager>();
    social.alerts = AlertManager::instance;
    social.busyOverlay = run->busy.get();
    social.vkLogin = run->vk.get();
    social.facebookLogin = run->facebook.get();
    social.dataKeeper = manager.dataKeeper.get();
    manager.socialManager = &social;
    // The advertisements, the notifications, the report form and the sound switch, once the run starts.
    auto& rewards = account.addComponent<DesktopRewardServices>();
    rewards.adUnits = settings.adUnits;
    rewards.deviceNotifications = settings.deviceNotifications;
    buildFlowFrame(services);
    // Comes last, so the account and the frame are in place when the first scene is asked for.
    engine.scenes().loadScene(sceneNames::preload, LoadMode::Single);
    return run;
}

} // namespace amorelle
