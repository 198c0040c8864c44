/*
 * Takes the program from its command line to an exit code. runApplication() parses the arguments,
 * sets the data folder and the log, then calls run() in a loop. Each pass of run() builds
 * everything afresh: settings, window, sound, engine, input, device services, renderer and first
 * scene. It then plays frames until the run ends and turns the outcome into a code. The display
 * asked for, and whether a window really opened, decide which variant of each part is used. A
 * preview that watches its content ends its run with a node id in restartAt, and the loop plays
 * again from there.
 */
#include "app/Application.h"

#include "app/CommandLine.h"
#include "app/ContentWatch.h"
#include "app/InstallationSettings.h"
#include "flow/CodePopups.h"
#include "app/TerminalDescriptions.h"
#include "platform/Assets.h"
#include "platform/AudioMixer.h"
#include "platform/ContentCatalog.h"
#include "platform/DataDirectory.h"
#include "platform/DurableWriter.h"
#include "platform/FileIO.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/Font.h"
#include "platform/GameWindow.h"
#include "platform/HeadlessDeviceServices.h"
#include "platform/Input.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NullAudioDevice.h"
#include "platform/SdlDeviceServices.h"
#include "platform/SdlMixerDevice.h"
#include "platform/SettingsStore.h"
#include "platform/SoftwareRenderer.h"
#include "platform/TerminalPlayer.h"
#include "scenes/BuiltInScenes.h"
#include "scenes/GameRun.h"
#include "scenes/Novel.h"
#include "story/SceneController.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "platform/web/WebDeviceServices.h"
#include "server/web/BrowserNotifications.h"

#include <emscripten.h>
#endif

namespace amorelle {
namespace {

// The played window's services: the browser's own in the web build.
#ifdef __EMSCRIPTEN__
using WindowDeviceServices = WebDeviceServices;
#else
using WindowDeviceServices = SdlDeviceServices;
#endif

// Code 1 is for what goes wrong while setting up or playing, such as missing fonts or a window
// that does not open. Callers pass 2 when the arguments, the settings or the chosen content cannot
// be used. The line goes straight to stderr, so it also shows after a terminal run has switched
// off the log's echo.
int fail(const std::string& line, int code = 1) {
    std::fprintf(stderr, "amorelle: %s\n", line.c_str());
    return code;
}

// The services go back to the headless ones when the run ends, before SDL is shut down.
struct ServicesForRun {
    // Ties the installed services to a local variable in run(), so every return below it, early
    // failures included, puts the headless ones back.
    explicit ServicesForRun(std::unique_ptr<DeviceServices> services) {
        DeviceServices::installed.install(std::move(services));
    }
    ~ServicesForRun() { DeviceServices::installed.reset(); }
};

// A sound card that does not open costs a warning and not the run. The silent device gets its time
// through a function because run() opens the audio before it makes the engine: until the engine
// exists the time reads 0.0, and afterwards each call asks the current engine.
std::unique_ptr<AudioDevice> openAudio(bool windowed) {
    auto gameTime = [] { return Engine::exists() ? Engine::current().time() : 0.0; };
    if (windowed) {
        auto device = SdlMixerDevice::open();
        if (device) return std::move(device.value());
        Log::warning(device.error() + "; the game plays silently");
    }
    return std::make_unique<NullAudioDevice>(gameTime);
}

// A preview with --watch ends its run when the content is built again; restartAt is then the node
// to play the rebuilt episode from (below 0 when the story had not reached one).
int run(const CommandLine& options, std::optional<int>& restartAt, const FrameHook* afterFrame) {
    const bool terminal = options.display == CommandLine::Display::Terminal;
    // With this pair refused, a screenshot run has either a window or the off-screen renderer by
    // the time the picture is saved.
    if (terminal && options.screenshot)
        return fail("--screenshot needs pictures; the terminal player has none", 2);
    const bool windowRequested = options.display == CommandLine::Display::Window;
    if (!windowRequested) {
        // Nothing in a headless run may reach for a display or a sound card.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    if (auto fonts = Font::checkInstalled(); !fonts) return fail(fonts.error());
    auto installation = InstallationSettings::load(options, Assets::file("config.json"),
                                                   InstallationSettings::processEnvironment);
    if (!installation) return fail(installation.error(), 2);
    InstallationLinks::installed.install(std::make_unique<InstallationLinks>(installation->links));
    auto codeSettings = std::make_unique<CodePopupSettings>();
    codeSettings->storeLink = installation->links.storePage;
    CodePopupSettings::installed.install(std::move(codeSettings));

    // From here on the code asks whether a window opened, not whether one was requested. A
    // screenshot run whose window failed goes on as a headless one does: silent, on the virtual
    // clock and with headless services.
    std::unique_ptr<GameWindow> window;
    if (windowRequested) {
        auto opened = GameWindow::open("Amorelle");
        if (opened)
            window = std::move(opened.value());
        else if (options.screenshot)
            Log::warning(opened.error() + "; drawing the screenshot off screen");
        else
            return fail(opened.error() + " (--headless runs without a window)");
    }

    AudioMixer mixer(openAudio(window != nullptr));
    // Someone watching needs real time, so a window or a terminal gets the real clock. Any other
    // run moves on the virtual clock.
    Engine engine(window || terminal ? FrameClock::Mode::Real : FrameClock::Mode::Virtual);
    Input input(engine);
    std::unique_ptr<TerminalPlayer> player;
    if (terminal) {
        // The screen is the terminal's: log lines go to the log file only.
        Log::setEchoToStderr(false);
        player = std::make_unique<TerminalPlayer>(input, stdout);
        describeGameForTerminal(player->view());
    }
    // Only a window brings SDL events. In a terminal run the player was handed the input object
    // instead.
    input.setReadsSdlEvents(window != nullptr);
    ServicesForRun services(window ? std::unique_ptr<DeviceServices>(std::make_unique<WindowDeviceServices>())
                                   : std::make_unique<HeadlessDeviceServices>());

    std::unique_ptr<SoftwareRenderer> offscreen;
    if (window) {
        engine.setRenderer(window.get());
    } else if (player) {
        // The engine is given plain pointers; the unique_ptrs in this function keep ownership. A
        // headless run without --screenshot has no renderer set here.
        engine.setRenderer(player.get());
    } else if (options.screenshot) {
        offscreen = std::make_unique<SoftwareRenderer>(GameWindow::startWidth, GameWindow::startHeight);
        engine.setRenderer(offscreen.get());
    }

    registerBuiltInScenes(engine.scenes());
    // The preview opens its scene itself, once the episode's content is in.
    std::unique_ptr<ContentCatalog> previewContent;
    // Filled by the callback given to openPreview(). An error returned by that call itself ends
    // the run at once with 2, while a failure told through the callback lets the loop finish first
    // and then gives 1.
    std::optional<std::string> previewFailure;
    std::unique_ptr<GameRun> gameRun;
    if (options.preview) {
        PreviewTarget target;
        target.episode = options.preview->episode;
        // -1 stands for no node asked for.
        target.node = options.preview->node.value_or(-1);
        target.parameters = options.preview->parameters;
        if (options.preview->fromSave) target.savedData = *options.preview->fromSave;
        if (options.preview->crystals) target.crystals = *options.preview->crystals;
        auto opened =
            openPreview(engine, options.preview->novel, std::move(target), options.content.value_or(""),
                        [&previewFailure](const std::string& line) { previewFailure = line; });
        if (!opened) return fail(opened.error(), 2);
        previewContent = std::move(opened.value());
    } else if (!options.scene && !installation->content.empty()) {
        // The game itself: its services pointed at the installation's server and content.
        GameRunSettings settings{installation->server, installation->pinnedKey, installation->content,
                                 installation->adUnits, nullptr};
#ifdef __EMSCRIPTEN__
        settings.deviceNotifications = [](FileLocalNotifications& kept) {
            return std::make_unique<BrowserNotifications>(kept);
        };
#endif
        auto started = startGame(engine, settings);
        if (!started) return fail(started.error(), 2);
        gameRun = std::move(started.value());
    } else {
        // Reached with an explicit --scene, or without one when the installation names no content.
        // The name is checked before loading, so a mistyped scene ends with a message and code 2.
        const std::string scene = options.scene.value_or(std::string(defaultSceneName()));
        if (!engine.scenes().isRegistered(scene)) return fail("there is no scene named " + scene, 2);
        engine.scenes().loadScene(scene, LoadMode::Single);
    }

    if (options.preview && options.preview->watch)
        engine.scenes()
            .persistentScene()
            .createObject("ContentWatch")
            .addComponent<ContentWatch>(*options.content, [&engine, &restartAt] {
                // The story object or its current node may not be there yet when the content
                // changes. The answer is then -1, which still gives restartAt a value, and having
                // a value is what tells runApplication() to play again. The quit request ends the
                // frame loop in the usual way.
                GameObject* story = engine.scenes().activeScene().find("Story");
                const SceneController* preview = story ? story->getComponent<SceneController>() : nullptr;
                restartAt = preview && preview->currentINfo ? preview->currentINfo->nodeId : -1;
                engine.requestQuit();
            });

    if (options.language) {
        // As if picked in the settings window: this run shows it, and later runs keep it.
        const int language = *options.language == "ru" ? 0 : 1;
        // The index is 0 for ru and 1 for en. The parser lets no other word through, so everything
        // that is not ru is en here.
        Localization::instance().setSelectedIndex(language);
        SettingsStore& settings = SettingsStore::shared();
        settings.setInt("lang", language);
        settings.save();
    }

    if (window)
        window->run(engine, options.frames);
    else if (player)
        player->run(engine, STDIN_FILENO, options.frames);
    else
        for (int frame = 0; options.frames ? frame < *options.frames : !engine.quitRequested(); ++frame) {
            // With --frames 3 this runs for frame 0, 1 and 2, and a quit request does not shorten
            // it. Without --frames it goes on until a quit is requested.
            engine.runFrame();
            if (afterFrame) (*afterFrame)(engine);
        }
    // Stands ahead of all the returns below, so a restart, a failed preview and a screenshot run
    // alike pass through the flush.
    DurableWriter::shared().flush();

    // A restart comes before the preview's failure: an episode that could not be played gets
    // another try once its content has been rebuilt. It also skips the screenshot, which the next
    // run takes after counting its frames from 0 again.
    if (restartAt) return 0;
    if (previewFailure) return fail(*previewFailure);
    if (options.screenshot) {
        // The off-screen renderer exists whenever there is no window here, since it was made for
        // exactly this case.
        auto written = window ? window->saveScreenshot(engine, *options.screenshot)
                              : offscreen->savePng(*options.screenshot);
        if (!written) return fail(written.error());
        Log::info("screenshot written to " + *options.screenshot);
    }
    return 0;
}

} // namespace

// The argument list starts after the program's own name. Arguments that do not parse end with 2
// before the data folder or the log is touched.
int runApplication(int argc, char** argv, const FrameHook* afterFrame) {
    auto options = CommandLine::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options) {
        std::fprintf(stderr, "amorelle: %s\n", options.error().c_str());
        return 2;
    }
#ifdef __EMSCRIPTEN__
    // In the browser the game server and its content are the page's own origin unless the page says
    // otherwise, so one build serves any host without cross-origin rules.
    const std::string origin = emscripten_run_script_string("location.origin");
    if (!options->serverUrl) options->serverUrl = origin + "/Vesperine/";
    if (!options->content) options->content = origin + "/content/";
#endif
    if (options->help) {
        std::fputs(CommandLine::usage().c_str(), stdout);
        return 0;
    }
    // The order matters: the log's path is worked out from the data folder, so the folder is set
    // first, and the log is set before the sweep so that the sweep's line reaches it. The sweep
    // runs once, ahead of the first run(), and not again on a restart.
    if (options->dataDir) DataDirectory::setPath(*options->dataDir);
    Log::setFile(DataDirectory::file("amorelle.log"));
    if (const int swept = removeInterruptedWrites(DataDirectory::path()); swept > 0)
        Log::info("removed " + std::to_string(swept) + " files of saves cut short");
    // A copy, because its preview node moves from one run to the next while the other options stay
    // as given.
    CommandLine current = *options;
    for (;;) {
        // Empty at the start of each pass. If it is still empty after run(), the run ended by
        // itself and its code is the program's.
        std::optional<int> restartAt;
        const int code = run(current, restartAt, afterFrame);
        if (!restartAt) return code;
        // Only a watched preview sets restartAt, so the preview is there to write to. With 42 the
        // next run starts at node 42; with -1 the node of the previous run stays, so a start from
        // --node 7 is tried at 7 again.
        if (*restartAt >= 0) current.preview->node = *restartAt;
        Log::info("the content was built again; the preview reloads the episode");
    }
}

} // namespace amorelle
