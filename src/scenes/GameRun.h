#pragma once

#include "server/wire/Result.h"
#include "server/AdNetwork.h"

#include <functional>
#include <memory>
#include <string>

namespace amorelle {

class ContentCatalog;
class Engine;
class HttpClient;
class BusyOverlay;
class VkLoginService;
class FacebookLoginService;
class LocalNotifications;
class FileLocalNotifications;

// Where one run of the game takes its server and content from.
struct GameRunSettings {
    std::string server;
    std::string pinnedKey;
    // A content address or folder.
    std::string content;
    AdUnits adUnits;
    // The device's own notifications beside the file's, made around them (the browser's); none on a
    // desktop.
    std::function<std::unique_ptr<LocalNotifications>(FileLocalNotifications& kept)> deviceNotifications;
};

// What a played run owns beside the engine: the content catalogue, the game server's client and the
// desktop stand-ins of the device's log-ins. It must outlive the engine's last frame.
struct GameRun {
    std::unique_ptr<ContentCatalog> catalog;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<BusyOverlay> busy;
    std::unique_ptr<VkLoginService> vk;
    std::unique_ptr<FacebookLoginService> facebook;
    ~GameRun();
};

// Makes the run's services (the game manager with its fade, loader and alert, the audio manager, the
// account manager with its request layer, the house advertisements and the local notifications) and
// opens the first scene.
Result<std::unique_ptr<GameRun>> startGame(Engine& engine, const GameRunSettings& settings);

} // namespace amorelle
