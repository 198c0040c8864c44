#include "TmuxSession.h"

#include "support/GameServerProcess.h"
#include "support/TempDataDir.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace amorelle::testing {
namespace {

using namespace std::chrono_literals;

// Sanitised builds start slowly; these only bound a wait, they are not how long anything takes.
constexpr auto startLimit = 60s;
constexpr auto stepLimit = 20s;

std::vector<std::string> game(const TempDataDir& data, std::vector<std::string> arguments) {
    // In English whatever the machine speaks.
    arguments.insert(arguments.begin(),
                     {AMORELLE_GAME_BINARY, "--tty", "--data-dir", data.path().string(), "--lang", "en"});
    return arguments;
}

// The demo novels built into the data directory as an author builds them; "" when the tool failed.
std::string builtDemoContent(const TempDataDir& data) {
    const std::string content = (data.path() / "content").string();
    const bool built = runProgram({AMORELLE_CONTENT_TOOL, "build",
                                   std::string(AMORELLE_SOURCE_DIR) + "/novels", "-o", content},
                                  120)
                           .has_value();
    return built ? content : "";
}

// Ctrl-C ends the game, and with it the terminal's program, with status 0.
void quitsCleanlyOnCtrlC(TmuxSession& terminal) {
    terminal.keys({"C-c"});
    EXPECT_TRUE(terminal.waitForText(std::string(TmuxSession::exitMarker) + "0", stepLimit))
        << terminal.lastScreen();
}

class TerminalPlayerTmux : public ::testing::Test {
protected:
    // The first episode of the demo novels previewed in the terminal up to Vera's first line, the one
    // after the opening. A tap while the bubble still moves is not taken, so Enter goes again until it shows.
    void previewUpToVerasFirstLine() {
        const std::string content = builtDemoContent(data);
        ASSERT_FALSE(content.empty()) << "the content tool failed";
        terminal = std::make_unique<TmuxSession>(game(data, {"--preview", "n1", "1", "--content", content}));
        ASSERT_TRUE(terminal->started()) << "tmux could not start (./scripts/install-deps installs it)";
        ASSERT_TRUE(terminal->waitForText("(narrator): The city greeted Lina", startLimit))
            << terminal->lastScreen();
        opening = terminal->lastScreen();
        bool reached = false;
        for (int tap = 0; tap < 20 && !reached; ++tap) {
            terminal->keys({"Enter"});
            reached = terminal->waitForText(verasFirstLine, 2s);
        }
        ASSERT_TRUE(reached) << terminal->lastScreen();
    }

    static constexpr const char* verasFirstLine = "Vera (speech): Lina! You actually came!";
    TempDataDir data;
    std::unique_ptr<TmuxSession> terminal;
    // The screen with the opening line.
    std::string opening;
};

TEST_F(TerminalPlayerTmux, NumberPressesTheButtonAndCtrlCQuitsCleanly) {
    TmuxSession terminal(game(data, {"--scene", "EngineCheck"}));
    ASSERT_TRUE(terminal.started()) << "tmux could not start (./scripts/install-deps installs it)";
    ASSERT_TRUE(terminal.waitForText("[1] Tap / Нажми", startLimit)) << terminal.lastScreen();
    EXPECT_NE(terminal.lastScreen().find("The engine draws sprites, pictures and text"), std::string::npos);
    terminal.type("1");
    ASSERT_TRUE(terminal.waitForText("[1] Pressed 1", stepLimit)) << terminal.lastScreen();
    quitsCleanlyOnCtrlC(terminal);
}

TEST_F(TerminalPlayerTmux, StoryShowsBubblesAndStageAndEnterTapsOn) {
    previewUpToVerasFirstLine();
    if (HasFatalFailure()) return;
    EXPECT_NE(opening.find("~ background: street"), std::string::npos) << opening;
    quitsCleanlyOnCtrlC(*terminal);
}

// The buttons a screen offers, by number, apart from the top bar's (menu, wardrobe, report, settings)
// and the story's History, Skip and Auto.
struct Offer {
    std::string number, label;
};
std::vector<Offer> offers(const std::string& screen) {
    static const std::vector<std::string> topBar = {"Menu", "Wardrobe", "Report a problem", "Settings"};
    std::vector<Offer> found;
    std::istringstream rows(screen);
    for (std::string row; std::getline(rows, row);) {
        if (!row.starts_with("[") || row.find("] ") == std::string::npos) continue;
        Offer offer{row.substr(1, row.find(']') - 1), row.substr(row.find("] ") + 2)};
        // The crystal chip, the way to the bonus screen, is on every top bar too.
        const bool chip = offer.label.ends_with(" crystal(s)");
        const bool reading = offer.label == "History" || offer.label.starts_with("Skip: ") ||
                             offer.label.starts_with("Auto: ");
        if (!chip && !reading && std::find(topBar.begin(), topBar.end(), offer.label) == topBar.end())
            found.push_back(offer);
    }
    return found;
}

std::optional<Offer> offered(const std::string& screen, const std::string& words) {
    for (const Offer& offer : offers(screen))
        if (offer.label.find(words) != std::string::npos) return offer;
    return std::nullopt;
}

// The screen's numbered rows, the top bar's too: what a press changes. Other rows change by
// themselves, as a bubble's words come out.
std::string buttonRows(const std::string& screen) {
    std::string rows;
    std::istringstream lines(screen);
    for (std::string row; std::getline(lines, row);)
        if (row.starts_with("[") && row.find("] ") != std::string::npos) rows += row + "\n";
    return rows;
}

// Types a button's number and waits for the game to take it, which shows as changed buttons; false
// when they stayed for as long as a step may take. A busy machine may take seconds over a press, and
// a digit typed again before then would land on whatever screen comes next. A number that a longer
// number on the screen starts with waits for Enter. A screen still being built may list more buttons
// by the time the digit arrives, and the game then waits for another digit, so a number left waiting
// gets its Enter too.
bool typeNumber(TmuxSession& terminal, const std::string& number) {
    const std::string before = buttonRows(terminal.screen());
    const auto taken = [&before](const std::string& now) { return buttonRows(now) != before; };
    const std::string waiting = "\n> " + number + "\n";
    const auto waits = [&waiting](const std::string& now) { return now.find(waiting) != std::string::npos; };
    terminal.type(number);
    if (std::stoi(number) * 10 > std::count(before.begin(), before.end(), '\n')) {
        if (!terminal.waitFor([&](const std::string& now) { return taken(now) || waits(now); }, stepLimit))
            return false;
        if (!waits(terminal.lastScreen())) return true;
    }
    terminal.keys({"Enter"});
    return terminal.waitFor(taken, stepLimit);
}

// The row of the screen that starts with the prefix, or "".
std::string rowStarting(const std::string& screen, const std::string& prefix) {
    std::istringstream rows(screen);
    for (std::string row; std::getline(rows, row);)
        if (row.starts_with(prefix)) return row;
    return "";
}

// The line in the bubble: "Name (speech): ..." or "(thought): ...".
std::string bubbleLine(const std::string& screen) {
    std::istringstream rows(screen);
    for (std::string row; std::getline(rows, row);)
        if (row.find("(speech): ") != std::string::npos || row.find("(thought): ") != std::string::npos ||
            row.find("(narrator): ") != std::string::npos)
            return row;
    return "";
}

// Presses the button and waits for the screen to change. A press lands only once a fade has cleared,
// as it would for a finger, so the button is pressed again while it stays with nothing changed.
bool press(TmuxSession& terminal, const std::string& words) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        const std::optional<Offer> offer = offered(terminal.screen(), words);
        if (!offer) return attempt > 0;
        if (typeNumber(terminal, offer->number)) return true;
    }
    return false;
}

// The menu, or its daily bonus over it: where a story's play has gone astray, since only the end
// panel leads there.
bool atTheMenu(const std::string& screen) {
    for (const Offer& offer : offers(screen))
        if (offer.label == "Continue" || offer.label == "Claim the bonus") return true;
    return false;
}

// Plays the story on as a player would: Enter for the next line, the first answer of a choice, the
// item overlay closed, a look kept; until the screen shows `until`.
::testing::AssertionResult playUntil(TmuxSession& terminal, const std::string& until) {
    const auto giveUp = std::chrono::steady_clock::now() + 300s;
    while (std::chrono::steady_clock::now() < giveUp) {
        const std::string shown = terminal.screen();
        if (shown.find(until) != std::string::npos) return ::testing::AssertionSuccess();
        if (atTheMenu(shown))
            return ::testing::AssertionFailure() << "the play came to the menu before \"" << until << "\"";
        const std::vector<Offer> choices = offers(shown);
        if (choices.empty()) {
            terminal.keys({"Enter"});
            terminal.waitFor([&shown](const std::string& now) { return now != shown; }, 1s);
            continue;
        }
        std::string pick = choices.front().label;
        for (const Offer& offer : choices)
            if (offer.label == "Done" || offer.label == "Yes, let's go!" || offer.label == "Close")
                pick = offer.label;
        press(terminal, pick);
    }
    return ::testing::AssertionFailure() << "no \"" << until << "\" in five minutes of play";
}

// The menu offers the daily bonus by itself once it is due, a moment after it is ready; a new player's
// is due at the first menu of the run. Taken, its message read, the panel closed.
bool takeDailyBonus(TmuxSession& terminal) {
    if (!terminal.waitForText("] Claim the bonus", startLimit) || !press(terminal, "Claim the bonus"))
        return false;
    if (terminal.waitForText("] OK", stepLimit)) press(terminal, "OK");
    return press(terminal, "Close");
}

std::string gameLog(const TempDataDir& data) {
    const Result<std::string> log = readWholeFile(data.path() / "amorelle.log");
    return log ? *log : log.error();
}

std::vector<std::string> withServer(const TempDataDir& data, const GameServerProcess& server) {
    const std::string base = server.baseAddress();
    // The content comes from the server too, as ./scripts/play has it.
    const std::string content = base.substr(0, base.find("/Vesperine/")) + "/content/";
    return game(data, {"--server", base, "--pin", server.pinnedKey(), "--content", content});
}

// The story's numbered History, Skip and Auto: the history prints the lines shown so far, and auto
// goes on to the next line with no key pressed.
TEST_F(TerminalPlayerTmux, HistoryPrintsTheLinesShownAndAutoGoesOnByItself) {
    previewUpToVerasFirstLine();
    if (HasFatalFailure()) return;
    TmuxSession& terminal = *this->terminal;
    ASSERT_TRUE(terminal.waitForText("] Skip: off", stepLimit)) << terminal.lastScreen();
    // The story's own buttons, which offers() leaves out.
    auto pressStory = [&terminal](const std::string& label) {
        const std::string screen = terminal.screen();
        std::istringstream rows(screen);
        for (std::string row; std::getline(rows, row);)
            if (row.starts_with("[") && row.ends_with("] " + label))
                return typeNumber(terminal, row.substr(1, row.find(']') - 1));
        return false;
    };

    ASSERT_TRUE(pressStory("History"));
    ASSERT_TRUE(terminal.waitForText("] Close", stepLimit)) << terminal.lastScreen();
    const std::string history = terminal.lastScreen();
    const size_t city = history.find("The city greeted Lina");
    const size_t came = history.find("Lina! You actually came!", city == std::string::npos ? 0 : city);
    EXPECT_NE(city, std::string::npos) << history;
    EXPECT_NE(came, std::string::npos) << "the lines in the order shown:\n" << history;
    ASSERT_TRUE(press(terminal, "Close"));

    const std::string before = bubbleLine(terminal.screen());
    ASSERT_TRUE(pressStory("Auto: off"));
    EXPECT_TRUE(terminal.waitForText("] Auto: on", stepLimit)) << terminal.lastScreen();
    EXPECT_TRUE(
        terminal.waitFor([&before](const std::string& now) { return bubbleLine(now) != before; }, 20s))
        << "auto shows the next line: " << terminal.lastScreen();
    quitsCleanlyOnCtrlC(terminal);
}

// A new player's whole path in the real game, as ./scripts/play starts it (the real game server over
// HTTPS with its pinned key, the demo content downloaded from it), through the terminal player: the
// editor with a paid look, the first episode to its end panel, the menu, the second episode with a
// key through its paid choice, a kill in the middle of a line, and the next start back at that line.
TEST_F(TerminalPlayerTmux, NewPlayersWholePathWithAKillAndTheResume) {
    const std::string content = builtDemoContent(data);
    ASSERT_FALSE(content.empty()) << "the content tool failed";
    GameServerProcess server(GameServerProcess::Options::withContent(content));
    ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                            "config", "set", "start.crystals", "300"}));
    auto serverCrystals = [&server] { return server.column("SELECT crystals FROM accounts"); };
    std::string before;
    {
        TmuxSession terminal(withServer(data, server));
        ASSERT_TRUE(terminal.started());
        // A new player lands in the editor of the first novel.
        ASSERT_TRUE(terminal.waitForText("] Clothes", startLimit)) << terminal.lastScreen();
        EXPECT_NE(terminal.lastScreen().find("300"), std::string::npos) << terminal.lastScreen();
        bool clothesMode = false;
        for (int i = 0; i < 10 && !clothesMode; ++i) {
            press(terminal, "Clothes");
            clothesMode = terminal.waitForText("] Clothes (selected)", 2s);
        }
        ASSERT_TRUE(clothesMode) << terminal.lastScreen();
        std::optional<Offer> buy;
        // One look on a press: the buttons stay as they were when it is a free one too.
        for (int i = 0; i < 6 && !buy; ++i) {
            const std::optional<Offer> next = offered(terminal.screen(), "Next");
            ASSERT_TRUE(next) << terminal.lastScreen();
            typeNumber(terminal, next->number);
            buy = offered(terminal.lastScreen(), "Buy · ");
        }
        ASSERT_TRUE(buy) << terminal.lastScreen();
        const int lookPrice =
            std::stoi(buy->label.substr(buy->label.find("Buy · ") + std::string("Buy · ").size()));
        ASSERT_TRUE(press(terminal, "Buy · "));
        ASSERT_TRUE(terminal.waitForText("] Done", stepLimit)) << terminal.lastScreen();
        EXPECT_EQ(serverCrystals(), std::vector<std::string>{std::to_string(300 - lookPrice)});

        // The first episode, from its first line to the end panel.
        ASSERT_TRUE(playUntil(terminal, "(narrator): The city greeted Lina")) << terminal.lastScreen();
        EXPECT_NE(terminal.screen().find("~ background: street"), std::string::npos) << terminal.lastScreen();
        ASSERT_TRUE(playUntil(terminal, "] To the menu")) << terminal.lastScreen();

        // The menu; the second episode costs a key.
        ASSERT_TRUE(press(terminal, "To the menu"));
        ASSERT_TRUE(takeDailyBonus(terminal)) << terminal.lastScreen() << "\nthe game's log:\n"
                                              << gameLog(data);
        // The daily bonus has added to the balance the choice is paid from.
        const std::vector<std::string> beforeChoice = serverCrystals();
        ASSERT_EQ(beforeChoice.size(), 1u);
        ASSERT_TRUE(terminal.waitForText("] Continue", stepLimit)) << terminal.lastScreen();
        ASSERT_TRUE(press(terminal, "Continue"));
        ASSERT_TRUE(
            terminal.waitFor([](const std::string& shown) { return !bubbleLine(shown).empty(); }, startLimit))
            << terminal.lastScreen() << "\nthe game's log:\n"
            << gameLog(data);

        // Through its paid choice, then a few lines on, and killed with a line on screen.
        // A paid option's row ends with its price; a loading tip may speak of crystals too.
        ASSERT_TRUE(playUntil(terminal, " crystals\n")) << terminal.lastScreen() << "\nthe game's log:\n"
                                                        << gameLog(data);
        const std::optional<Offer> paid = offered(terminal.lastScreen(), " crystals");
        ASSERT_TRUE(paid) << terminal.lastScreen();
        const int choicePrice =
            std::stoi(paid->label.substr(paid->label.rfind(" — ") + std::string(" — ").size()));
        ASSERT_TRUE(press(terminal, paid->label));
        ASSERT_TRUE(terminal.waitFor(
            [&paid](const std::string& shown) { return !offered(shown, paid->label); }, stepLimit));
        EXPECT_EQ(serverCrystals(),
                  std::vector<std::string>{std::to_string(std::stoi(beforeChoice[0]) - choicePrice)});
        for (int tap = 0; tap < 2; ++tap) {
            const std::string shown = terminal.screen();
            terminal.keys({"Enter"});
            terminal.waitFor(
                [&shown](const std::string& now) { return now != shown && !bubbleLine(now).empty(); }, 3s);
        }
        // A tap may still be on its way on a busy machine: take the screen once it has held still for
        // about a second, so the line killed on is the one the game last wrote down.
        std::string previous;
        int still = 0;
        terminal.waitFor(
            [&](const std::string& now) {
                still = now == previous ? still + 1 : 0;
                previous = now;
                return still >= 10;
            },
            stepLimit);
        before = terminal.screen();
        terminal.killProgram();
        ASSERT_TRUE(terminal.waitForText(std::string(TmuxSession::exitMarker) + "137", stepLimit))
            << terminal.lastScreen();
    }
    ASSERT_FALSE(bubbleLine(before).empty()) << before;

    TmuxSession terminal(withServer(data, server));
    ASSERT_TRUE(terminal.started());
    // The second start suggests a social log-in over the menu; the day's bonus is already taken.
    ASSERT_TRUE(terminal.waitForText("] Later", startLimit)) << terminal.lastScreen();
    ASSERT_TRUE(press(terminal, "Later"));
    ASSERT_TRUE(terminal.waitForText("] Continue", stepLimit)) << terminal.lastScreen();
    ASSERT_TRUE(press(terminal, "Continue"));
    ASSERT_TRUE(terminal.waitForText(bubbleLine(before), startLimit))
        << "expected " << bubbleLine(before) << "\n"
        << terminal.lastScreen();
    const std::string after = terminal.lastScreen();
    EXPECT_EQ(rowStarting(after, "~ background: "), rowStarting(before, "~ background: "));
    terminal.waitForText(rowStarting(before, "~ music: "), stepLimit);
    EXPECT_EQ(rowStarting(terminal.lastScreen(), "~ music: "), rowStarting(before, "~ music: "));
    // The balance the game shows is the server's; its button is there to press once the stage is in.
    const std::vector<std::string> crystals = serverCrystals();
    ASSERT_EQ(crystals.size(), 1u);
    EXPECT_TRUE(terminal.waitForText("] " + crystals.front() + " crystal(s)\n", stepLimit))
        << crystals.front() << "\n"
        << terminal.lastScreen();
    quitsCleanlyOnCtrlC(terminal);
}

// The number the screen gives the button with exactly these words, or "".
std::string numberOf(const std::string& screen, const std::string& label) {
    std::istringstream rows(screen);
    for (std::string row; std::getline(rows, row);)
        if (row.starts_with("[") && row.find("] ") != std::string::npos &&
            row.substr(row.find("] ") + 2) == label)
            return row.substr(1, row.find(']') - 1);
    return "";
}

// Presses the button with exactly these words, the top bar's too, until the screen shows what it leads
// to. A press is taken only once a fade or a panel's veil has cleared, as for a finger, so it presses
// again while the button stays; once the button is gone, what it leads to may take a while to come.
bool pressUntil(TmuxSession& terminal, const std::string& label,
                const std::function<bool(const std::string&)>& ledTo) {
    const auto buttonThere = [&label](const std::string& now) { return !numberOf(now, label).empty(); };
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!terminal.waitFor([&](const std::string& now) { return ledTo(now) || buttonThere(now); },
                              startLimit))
            return false;
        if (ledTo(terminal.lastScreen())) return true;
        typeNumber(terminal, numberOf(terminal.lastScreen(), label));
        if (terminal.waitFor([&](const std::string& now) { return ledTo(now) || !buttonThere(now); },
                             stepLimit))
            return ledTo(terminal.lastScreen()) || terminal.waitFor(ledTo, startLimit);
    }
    return false;
}

// Every control is there to be pressed by its number with words a player reads: a novel that is not the
// one last played opens by its tile's title, a switch says where it stands, and Esc goes back.
TEST_F(TerminalPlayerTmux, TheSecondNovelOpensByItsTileAndASwitchTellsItsState) {
    const std::string content = builtDemoContent(data);
    ASSERT_FALSE(content.empty()) << "the content tool failed";
    GameServerProcess server(GameServerProcess::Options::withContent(content));
    TmuxSession terminal(withServer(data, server));
    ASSERT_TRUE(terminal.started());
    // A new player lands in the editor of the first novel; the top bar leads back to the menu.
    ASSERT_TRUE(terminal.waitForText("] Menu", startLimit)) << terminal.lastScreen();
    EXPECT_NE(terminal.lastScreen().find(" crystal(s)\n"), std::string::npos) << terminal.lastScreen();
    ASSERT_TRUE(pressUntil(terminal, "Menu", [](const std::string& shown) {
        return !numberOf(shown, "Snow Mail").empty() || !numberOf(shown, "Claim the bonus").empty();
    })) << terminal.lastScreen();
    ASSERT_TRUE(takeDailyBonus(terminal)) << terminal.lastScreen();
    ASSERT_TRUE(terminal.waitFor(
        [](const std::string& shown) { return !numberOf(shown, "Snow Mail").empty(); }, stepLimit))
        << terminal.lastScreen();

    // The second novel's tile, by its number.
    ASSERT_TRUE(pressUntil(terminal, "Snow Mail", [](const std::string& shown) {
        return !numberOf(shown, "Play").empty();
    })) << terminal.lastScreen();
    // Esc closes the detail panel.
    terminal.keys({"Escape"});
    ASSERT_TRUE(
        terminal.waitFor([](const std::string& shown) { return numberOf(shown, "Play").empty(); }, stepLimit))
        << terminal.lastScreen();

    // The settings' switches say on or off.
    ASSERT_TRUE(pressUntil(terminal, "Settings", [](const std::string& shown) {
        return shown.find("] Music: ") != std::string::npos;
    })) << terminal.lastScreen();
    const bool wasOn = terminal.lastScreen().find("] Music: On") != std::string::npos;
    EXPECT_TRUE(wasOn || terminal.lastScreen().find("] Music: Off") != std::string::npos)
        << terminal.lastScreen();
    typeNumber(terminal, numberOf(terminal.lastScreen(), wasOn ? "Music: On" : "Music: Off"));
    EXPECT_TRUE(terminal.waitForText(wasOn ? "] Music: Off" : "] Music: On", stepLimit))
        << terminal.lastScreen();
    // Esc closes the settings too.
    terminal.keys({"Escape"});
    EXPECT_TRUE(terminal.waitFor(
        [](const std::string& shown) { return shown.find("] Music: ") == std::string::npos; }, stepLimit))
        << terminal.lastScreen();
    quitsCleanlyOnCtrlC(terminal);
}

} // namespace
} // namespace amorelle::testing
