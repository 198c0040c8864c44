#include "TmuxSession.h"

#include "support/GameServerProcess.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace amorelle::testing {
namespace {

using namespace std::chrono_literals;

// Sanitised builds start slowly; these only bound a wait, they are not how long anything takes.
constexpr auto startLimit = 60s;
constexpr auto stepLimit = 20s;

std::vector<std::string> game(const TempDataDir& data, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {AMORELLE_GAME_BINARY, "--tty", "--data-dir", data.path().string()});
    return arguments;
}

TEST(TerminalPlayerTmux, NumberPressesTheButtonAndCtrlCQuitsCleanly) {
    TempDataDir data;
    TmuxSession terminal(game(data, {"--scene", "EngineCheck"}));
    ASSERT_TRUE(terminal.started()) << "tmux could not start (./scripts/install-deps installs it)";
    ASSERT_TRUE(terminal.waitForText("[1] Tap / Нажми", startLimit)) << terminal.lastScreen();
    EXPECT_NE(terminal.lastScreen().find("The engine draws sprites, pictures and text"), std::string::npos);
    terminal.type("1");
    ASSERT_TRUE(terminal.waitForText("[1] Pressed 1", stepLimit)) << terminal.lastScreen();
    terminal.keys({"C-c"});
    EXPECT_TRUE(terminal.waitForText(std::string(TmuxSession::exitMarker) + "0", stepLimit))
        << terminal.lastScreen();
}

TEST(TerminalPlayerTmux, StoryShowsBubblesAndStageAndEnterTapsOn) {
    TempDataDir data;
    const std::string content = (data.path() / "content").string();
    ASSERT_TRUE(runProgram(
        {AMORELLE_CONTENT_TOOL, "build", std::string(AMORELLE_SOURCE_DIR) + "/novels", "-o", content}, 120));
    TmuxSession terminal(game(data, {"--preview", "n1", "1", "--content", content}));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForText("(speech): The city greeted Lina", startLimit)) << terminal.lastScreen();
    EXPECT_NE(terminal.lastScreen().find("~ background: street"), std::string::npos) << terminal.lastScreen();
    // A tap while the bubble still moves is not taken, so Enter goes again until Vera's first line shows.
    const std::string vera = "Vera (speech): Lina! You actually came!";
    bool reached = false;
    for (int tap = 0; tap < 20 && !reached; ++tap) {
        terminal.keys({"Enter"});
        reached = terminal.waitForText(vera, 2s);
    }
    EXPECT_TRUE(reached) << terminal.lastScreen();
    terminal.keys({"C-c"});
    EXPECT_TRUE(terminal.waitForText(std::string(TmuxSession::exitMarker) + "0", stepLimit))
        << terminal.lastScreen();
}

// A new player's start in the whole game, as ./scripts/play starts it: the real game server over
// HTTPS with its pinned key, the demo content, the first scene; through the terminal player.
TEST(TerminalPlayerTmux, NewPlayerGoesFromTheFirstSceneThroughTheEditorIntoTheStory) {
    TempDataDir data;
    const std::string content = (data.path() / "content").string();
    ASSERT_TRUE(runProgram(
        {AMORELLE_CONTENT_TOOL, "build", std::string(AMORELLE_SOURCE_DIR) + "/novels", "-o", content}, 120));
    GameServerProcess server(GameServerProcess::Options{content});
    ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                            "config", "set", "start.crystals", "300"}));
    // The content comes from the server too, as ./scripts/play has it.
    const std::string contentAddress =
        server.baseAddress().substr(0, server.baseAddress().find("/Vesperine/")) + "/content/";
    TmuxSession terminal(
        game(data, {"--server", server.baseAddress(), "--pin", server.pinnedKey(), "--content", contentAddress}));
    ASSERT_TRUE(terminal.started());
    // A new player lands in the editor of the first novel.
    ASSERT_TRUE(terminal.waitForText("] Clothes", startLimit)) << terminal.lastScreen();
    EXPECT_NE(terminal.lastScreen().find("300"), std::string::npos) << terminal.lastScreen();
    auto numberOf = [&terminal](const std::string& words) {
        const std::string shown = terminal.screen();
        const size_t at = shown.find(words);
        if (at == std::string::npos) return std::string();
        const size_t open = shown.rfind('[', at);
        return shown.substr(open + 1, shown.find(']', open) - open - 1);
    };
    // Presses land only once the fade has cleared, as they would for a finger: press until the
    // clothes mode is the one selected (the body icon then dims).
    bool clothesMode = false;
    for (int i = 0; i < 10 && !clothesMode; ++i) {
        terminal.type(numberOf("] Clothes"));
        clothesMode = terminal.waitForText("] Body (dimmed)", 2s);
    }
    ASSERT_TRUE(clothesMode) << terminal.lastScreen();
    bool buy = false;
    for (int i = 0; i < 6 && !buy; ++i) {
        terminal.type(numberOf("] Next"));
        buy = terminal.waitForText("Buy · ", 3s);
    }
    ASSERT_TRUE(buy) << terminal.lastScreen();
    terminal.type(numberOf("Buy · "));
    ASSERT_TRUE(terminal.waitForText("Done", stepLimit)) << terminal.lastScreen();
    terminal.type(numberOf("Done"));
    ASSERT_TRUE(terminal.waitForText("Yes, let's go!", stepLimit)) << terminal.lastScreen();
    terminal.type(numberOf("Yes, let's go!"));
    ASSERT_TRUE(terminal.waitForText("(speech): The city greeted Lina", startLimit)) << terminal.lastScreen();
    EXPECT_NE(terminal.lastScreen().find("~ background: street"), std::string::npos) << terminal.lastScreen();
    terminal.keys({"C-c"});
    EXPECT_TRUE(terminal.waitForText(std::string(TmuxSession::exitMarker) + "0", stepLimit))
        << terminal.lastScreen();
}

} // namespace
} // namespace amorelle::testing
