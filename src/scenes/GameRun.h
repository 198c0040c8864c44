#pragma once

#include "server/wire/Result.h"
#include "server/AdNetwork.h"

#include <memory>
#include <string>

namespace amorelle {

class ContentCatalog;
class Engine;
class HttpClient;
class BusyOverlay;
class VkLoginService;
class FacebookLoginService;
class AdNetwork;
class HouseAdPresenter;

// Where one run of the game takes its server and content from.
struct GameRunSettings {
    std::string server;
    std::string pinnedKey;
    // A content address or folder.
    std::string content;
    AdUnits adUnits;
};

// What a played run owns beside the engine: the content catalogue, the game server's client and the
// desktop stand-ins of the device's services. It must outlive the engine's last frame.
struct GameRun {
    std::unique_ptr<ContentCatalog> catalog;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<BusyOverlay> busy;
    std::unique_ptr<VkLoginService> vk;
    std::unique_ptr<FacebookLoginService> facebook;
    // Our own game server plays the advertisement network on a desktop.
    std::unique_ptr<HouseAdPresenter> adScreen;
    std::unique_ptr<AdNetwork> ads;
    ~GameRun();
};

// Makes the run's services (the game manager with its fade, loader and alert, the audio manager, the
// account manager with its request layer and the house advertisements) and opens the first scene.
Result<std::unique_ptr<GameRun>> startGame(Engine& engine, const GameRunSettings& settings);

} // namespace amorelle
