#pragma once

#include "ContactSheet.h"

#include "platform/AudioMixer.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Input.h"
#include "platform/SoftwareRenderer.h"
#include "platform/TerminalView.h"
#include "flow/HouseAdController.h"
#include "platform/NetworkReachability.h"
#include "server/HouseAdNetwork.h"
#include "server/ScriptedAdNetwork.h"

#include <filesystem>
#include <memory>
#include <string>

namespace amorelle {
class ContentCatalog;
class GameObject;
class MyGameManager;
class SocialManager;
} // namespace amorelle

namespace amorelle::testing {

class GameServerProcess;

// One run of the whole game in this process, headless on the virtual clock, as a player would have
// it: the game's services and every built-in scene, the real game server, a data directory that
// outlives the run. It is played through what the screen offers, read by the terminal view: texts
// to wait for, buttons pressed by their words, taps.
class GameRun {
public:
    // Game seconds a step may take before the run gives up on it; the clock only runs while the engine
    // waits for the server's answers on its workers, so this bounds a wait, it is not a speed.
    static constexpr double stepLimit = 120;

    GameRun(const GameServerProcess& server, const std::filesystem::path& dataDir,
            const std::string& content);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    void start(const std::string& firstScene);
    // Presses the first button whose words end with the text (a balance chip: "10 crystal(s)").
    bool pressEndingWith(const std::string& words);

    // The screen as the terminal player shows it.
    std::string screen();
    std::string sceneName();
    bool runUntilScene(const std::string& name);
    bool runUntilScreenHas(const std::string& text);
    // Presses the first button whose words hold the text, then runs until the press is taken.
    bool press(const std::string& words);
    // One tap on the story, as Enter.
    void tap();
    void settle();

    // Frames are drawn only for the contact sheet: the walk itself reads the interface, not pixels.
    void snapshot(const std::string& caption);

    // Sound as in a headless run of the game: no device, every source's state kept.
    AudioMixer mixer;
    Engine engine;
    Input input{engine};
    SoftwareRenderer renderer;
    CurlHttpClient http{engine.mainThread()};
    TerminalView view;
    std::unique_ptr<ContentCatalog> catalog;
    GameObject* services = nullptr;
    MyGameManager* manager = nullptr;
    SocialManager* social = nullptr;
    // The advertisements are the game server's own house advertisements, as in the played game.
    HouseAdScreen adScreen;
    std::unique_ptr<HouseAdNetwork> ads;
    // The network as the device reports it; a test takes it away while it stops the server.
    ScriptedReachability* network = nullptr;
    RecordingNotifications notifications;
    ContactSheet sheet;
};

} // namespace amorelle::testing
