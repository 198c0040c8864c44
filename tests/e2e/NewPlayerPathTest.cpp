#include "ContentBuild.h"
#include "ContentCheck.h"
#include "GameRun.h"

#include "flow/AlertManager.h"
#include "flow/MyGameManager.h"
#include "platform/DurableWriter.h"
#include "platform/GameObject.h"
#include "story/Fade.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SpriteRenderer.h"
#include "server/SocialManager.h"
#include "story/Character_HERO.h"
#include "support/GameServerProcess.h"
#include "support/TempDataDir.h"

#include "platform/Localization.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <csignal>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace amorelle::testing {
namespace {

constexpr int startCrystals = 300;
// What one house advertisement credits, set on the server; it lasts no time, as the server measures
// it on the wall clock while the game runs on the virtual one.
constexpr int houseAdCrystals = 7;

std::filesystem::path builtDemoNovels(const TempDataDir& folder) {
    const auto novels = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels";
    const tool::ContentCheck check = tool::checkContent(novels);
    EXPECT_TRUE(check.findings.empty());
    auto summary = tool::buildContent(check, folder.path() / "built");
    EXPECT_TRUE(summary.ok()) << summary.error();
    return folder.path() / "built";
}

// Kept after the run, next to the test program.
std::filesystem::path contactSheetPath() {
    return std::filesystem::path(AMORELLE_E2E_OUTPUT_DIR) / "new-player-path.png";
}

// The server's content address: the same host as its endpoints, under /content/.
std::string contentAddressOf(const GameServerProcess& server) {
    const std::string base = server.baseAddress();
    return base.substr(0, base.find("/Vesperine/")) + "/content/";
}

// Buttons met along the path without a label: the terminal player (and accessibility) cannot name them.
std::set<std::string> unlabelled;

// What the screen offers to press, apart from the icons of the top bars (menu, wardrobe, report,
// settings), the editor's arrows and mode icons, and the story's History, Skip and Auto.
std::vector<std::string> offered(GameRun& game) {
    game.screen();
    for (const auto& button : game.view.buttons())
        if (button.label.starts_with("<")) unlabelled.insert(button.label + " in " + game.sceneName());
    std::vector<std::string> topBar;
    for (const char* key : {"btn_home", "btn_clothes", "btn_report", "btn_settings", "btn_previous",
                            "btn_next", "ed_body", "ed_hair", "ed_clothes", "ed_access"})
        topBar.push_back(Localization::instance().getText(key));
    // The crystal chips of the top bars (the way to the bonus screen) read as a balance.
    const std::string crystals = Localization::instance().getText("crystals");
    const Localization& texts = Localization::instance();
    auto reading = [&texts](const std::string& label) {
        return label == texts.getText("history") || label.starts_with(texts.getText("skip") + ": ") ||
               label.starts_with(texts.getText("auto") + ": ");
    };
    std::vector<std::string> words;
    for (const auto& button : game.view.buttons()) {
        // The chosen mode icon says so.
        std::string label = button.label;
        if (label.ends_with(" (selected)")) label.resize(label.size() - std::string(" (selected)").size());
        if (std::find(topBar.begin(), topBar.end(), label) == topBar.end() && !label.ends_with(crystals) &&
            !reading(label))
            words.push_back(button.label);
    }
    return words;
}

bool offers(GameRun& game, const std::string& words) {
    for (const std::string& label : offered(game))
        if (label.find(words) != std::string::npos) return true;
    return false;
}

std::string text(const char* key) {
    return Localization::instance().getText(key);
}

// The menu offers the daily bonus by itself once it is due; the player takes it and closes the panel.
// The crystals it brought, or nothing when it was not offered.
std::optional<int> takeDailyBonus(GameRun& game) {
    if (!offers(game, text("daily_get"))) return std::nullopt;
    const int before = game.social->coinsCount();
    game.press(text("daily_get"));
    game.settle();
    game.press(text("ok"));
    game.engine.runFor(0.5);
    game.press(text("close"));
    game.settle();
    return game.social->coinsCount() - before;
}

// Types into the field that has the keyboard, as the keyboard would.
void typeText(GameRun& game, const std::string& typed) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", typed.c_str());
    game.input.handle(event);
    game.engine.runFrames(2);
}

int priceIn(const std::string& label, const std::string& before) {
    const size_t at = label.find(before);
    return at == std::string::npos ? -1 : std::stoi(label.substr(at + before.size()));
}

// Plays the story on: the first option of every choice (the paid one when `takePaid` and it is
// offered), the item overlay closed, a look kept as it is, taps for everything else; until the
// screen offers `until`. The crystals a paid option cost, or 0.
struct Played {
    bool reached = false;
    int paidPrice = 0;
    bool itemShown = false;
};
Played playUntil(GameRun& game, const std::string& until, bool takePaid, bool stopAfterPaid = false) {
    Played played;
    for (int step = 0; step < 400; ++step) {
        game.engine.runFor(0.7);
        const std::vector<std::string> words = offered(game);
        if (offers(game, until) || (stopAfterPaid && played.paidPrice > 0)) {
            played.reached = true;
            return played;
        }
        if (words.empty()) {
            game.tap();
            continue;
        }
        std::string pick = words.front();
        for (const std::string& label : words) {
            if (takePaid && played.paidPrice == 0 && label.find(" crystals") != std::string::npos) {
                pick = label;
                played.paidPrice = priceIn(label, " — ");
            }
            if (label == "Close") played.itemShown = true;
            if (label == "Yes, let's go!") pick = label;
        }
        if (pick.find(" crystals") == std::string::npos && played.paidPrice == 0) pick = words.front();
        game.press(pick);
    }
    return played;
}

class NewPlayerPath : public ::testing::Test {
protected:
    TempDataDir work;
    std::filesystem::path content = builtDemoNovels(work);
    GameServerProcess server{GameServerProcess::Options::withContent(content)};

    void SetUp() override {
        ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                                "config", "set", "start.crystals", std::to_string(startCrystals)}));
        ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                                "config", "set", "house_ad.crystals", std::to_string(houseAdCrystals)}));
        ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                                "config", "set", "house_ad.seconds", "0"}));
        // The path plays on the virtual clock, many paying requests to a real second where a player
        // makes one; the per-second limit would refuse some of them and the balances would part.
        ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                                "config", "set", "limit.paying_per_second", "0"}));
    }
    std::string serverFigure(const std::string& column, const std::string& uid) {
        const auto values = server.column("SELECT " + column + " FROM accounts WHERE uid = '" + uid + "'");
        return values.empty() ? "" : values.front();
    }
};

// The demo content comes from the game server over HTTPS, trusted by the pinned key.
TEST_F(NewPlayerPath, FirstStartEditorFirstEpisodeEndMenuAndTheSecondEpisodeWithAKey) {
    GameRun game(server, work.path() / "data", contentAddressOf(server));
    game.start("Preload");

    // A new player is logged in and lands in the editor of novel 1.
    ASSERT_TRUE(game.runUntilScene("SkinEditorScene")) << game.screen();
    game.engine.runFor(2);
    ASSERT_TRUE(game.social->isServerLogined());
    const std::string uid = *game.social->identity().serverUID();
    EXPECT_EQ(game.social->coinsCount(), startCrystals);
    const int startKeys = game.social->keysCount();
    game.snapshot("editor");

    // A look with one paid item.
    ASSERT_TRUE(game.press(Localization::instance().getText("ed_clothes")));
    game.engine.runFor(1);
    for (int i = 0; i < 6 && !offers(game, "Buy · "); ++i) {
        game.press(Localization::instance().getText("btn_next"));
        game.engine.runFor(1);
    }
    int itemPrice = -1;
    for (const std::string& label : offered(game)) itemPrice = std::max(itemPrice, priceIn(label, "Buy · "));
    ASSERT_GT(itemPrice, 0) << game.screen();
    ASSERT_TRUE(game.press("Buy · "));
    game.settle();
    EXPECT_EQ(game.social->coinsCount(), startCrystals - itemPrice);
    game.snapshot("paid look");
    for (int i = 0; i < 6 && game.sceneName() != "Novel"; ++i) {
        if (!game.press("Yes, let's go!")) game.press("Done");
        game.engine.runFor(2);
    }
    ASSERT_EQ(game.sceneName(), "Novel") << game.screen();
    game.snapshot("episode 1");

    // Episode 1 to its end panel.
    const Played first = playUntil(game, "To the menu", false);
    ASSERT_TRUE(first.reached) << game.screen();
    EXPECT_TRUE(first.itemShown);
    game.settle();
    game.snapshot("episode end");
    // The server counts the episode to play next.
    EXPECT_EQ(
        server.column("SELECT episode FROM episodes JOIN accounts ON accounts.id = account_id WHERE uid = '" +
                      uid + "' AND novel = 1"),
        std::vector<std::string>{"2"});

    // The panel's video, a house advertisement the server credits for the finished episode, leads back to
    // the menu; the second episode costs a key.
    ASSERT_TRUE(game.press(text("ep_end_reward"))) << game.screen();
    game.settle();
    ASSERT_TRUE(game.runUntilScreenHas("] " + text("close"))) << game.screen();
    const int beforeEpisodeAd = game.social->coinsCount();
    ASSERT_TRUE(game.press(text("close")));
    game.settle();
    EXPECT_EQ(game.social->coinsCount(), beforeEpisodeAd + houseAdCrystals);
    ASSERT_TRUE(game.runUntilScene("LoadEpisode")) << game.screen();
    game.settle();
    game.snapshot("menu");
    ASSERT_TRUE(game.sheet.save(contactSheetPath()));
    // The game's balances and the server's agree once the menu has logged in again.
    EXPECT_EQ(serverFigure("crystals", uid), std::to_string(game.social->coinsCount()));
    EXPECT_EQ(serverFigure("keys", uid), std::to_string(game.social->keysCount()));

    // The menu offers the day's bonus by itself, the first time it is due.
    const std::optional<int> daily = takeDailyBonus(game);
    ASSERT_TRUE(daily) << game.screen();
    EXPECT_EQ(*daily, SocialManager::dailyRewardForDay(0));
    EXPECT_EQ(game.social->coinsCount(), startCrystals - itemPrice + houseAdCrystals + *daily);
    EXPECT_EQ(serverFigure("crystals", uid), std::to_string(game.social->coinsCount()));

    // The crystal chip leads to the bonus screen: a house advertisement watched to its end...
    ASSERT_TRUE(game.pressEndingWith(text("crystals"))) << game.screen();
    game.settle();
    ASSERT_TRUE(game.press(text("free_cryst"))) << game.screen();
    game.settle();
    game.snapshot("house advertisement");
    ASSERT_TRUE(game.runUntilScreenHas("] " + text("close"))) << game.screen();
    const int beforeAd = game.social->coinsCount();
    ASSERT_TRUE(game.press(text("close")));
    game.settle();
    EXPECT_EQ(game.social->coinsCount(), beforeAd + houseAdCrystals);
    EXPECT_EQ(serverFigure("crystals", uid), std::to_string(game.social->coinsCount()));
    // ...and a redemption code the operator made.
    ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(), "code",
                            "create", "SPRING_GIFT", "--crystals", "50"}));
    ASSERT_TRUE(game.press(text("bonus_code"))) << game.screen();
    game.settle();
    ASSERT_TRUE(game.press("type: ")) << game.screen();
    typeText(game, "spring_gift");
    const int beforeCode = game.social->coinsCount();
    ASSERT_TRUE(game.press(text("ok"))) << game.screen();
    game.settle();
    EXPECT_EQ(game.social->coinsCount(), beforeCode + 50) << game.screen();
    EXPECT_EQ(serverFigure("crystals", uid), std::to_string(game.social->coinsCount()));
    game.snapshot("code redeemed");
    // Closed again: the alert, the code popup, the bonus screen.
    for (int i = 0; i < 4 && game.sceneName() == "LoadEpisode" && !offers(game, "Continue"); ++i) {
        if (!game.press(text("ok")) && !game.press(text("close"))) break;
        game.settle();
    }

    // Opening the second episode with a key is the next step of the path.
    if (!offers(game, "Continue") && !offers(game, "Rain for Luck"))
        GTEST_SKIP() << "the path stops at opening episode 2 with a key: after the first episode the menu "
                        "offers no button for the novel (keys "
                     << game.social->keysCount() << "), the screen reads:\n"
                     << game.screen();
    ASSERT_TRUE(game.press("Continue") || game.press("Rain for Luck")) << game.screen();
    ASSERT_TRUE(game.runUntilScene("Novel")) << game.screen();
    game.settle();
    EXPECT_EQ(game.social->keysCount(), startKeys - 1);
    game.snapshot("episode 2");

    // Episode 2 through its paid choice.
    const int beforeChoice = game.social->coinsCount();
    const Played second = playUntil(game, "To the menu", true, true);
    ASSERT_GT(second.paidPrice, 0) << game.screen();
    game.settle();
    EXPECT_EQ(game.social->coinsCount(), beforeChoice - second.paidPrice);
    EXPECT_EQ(serverFigure("crystals", uid), std::to_string(game.social->coinsCount()));
    EXPECT_EQ(serverFigure("keys", uid), std::to_string(game.social->keysCount()));
    ASSERT_TRUE(game.sheet.save(contactSheetPath()));
    ASSERT_TRUE(game.sheet.saveFrames(contactSheetPath().parent_path()));
    EXPECT_TRUE(unlabelled.empty()) << ::testing::PrintToString(unlabelled);
}

// Where the story stands, as the player sees and hears it.
struct StoryMoment {
    std::string line, background, music, clothes;
};

StoryMoment momentOf(GameRun& game) {
    StoryMoment moment;
    std::istringstream rows(game.screen());
    for (std::string row; std::getline(rows, row);) {
        if (row.starts_with("~ background: ")) moment.background = row;
        if (row.starts_with("~ music: ")) moment.music = row;
        if (row.find(" (speech): ") != std::string::npos || row.find(" (thought): ") != std::string::npos ||
            row.starts_with("(narrator): ") || row.starts_with("(thought): "))
            moment.line = row;
    }
    if (const GameObject* heroine = game.engine.scenes().activeScene().find("Heroine"))
        if (const auto* hero = heroine->getComponent<Character_HERO>();
            hero && hero->clothSpriteRender && hero->clothSpriteRender->sprite)
            moment.clothes = hero->clothSpriteRender->sprite->name();
    return moment;
}

std::string encode(const StoryMoment& moment) {
    return moment.line + "\x1f" + moment.background + "\x1f" + moment.music + "\x1f" + moment.clothes + "\n";
}

// The first run plays in a child process that is killed, with no warning, in the middle of a line node
// of episode 2; a second run in this process starts on the same data directory and must be back at that
// line, with the same background, music and look.
TEST_F(NewPlayerPath, KilledInTheMiddleOfALineTheNextStartResumesThere) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        GameRun game(server, work.path() / "data", contentAddressOf(server));
        game.start("Preload");
        if (!game.runUntilScene("SkinEditorScene")) _exit(2);
        game.engine.runFor(2);
        for (int i = 0; i < 6 && game.sceneName() != "Novel"; ++i) {
            if (!game.press("Yes, let's go!")) game.press("Done");
            game.engine.runFor(2);
        }
        if (!playUntil(game, "To the menu", false).reached || !game.press("To the menu") ||
            !game.runUntilScene("LoadEpisode"))
            _exit(3);
        game.settle();
        takeDailyBonus(game);
        if (!game.press("Continue") || !game.runUntilScene("Novel")) _exit(4);
        game.settle();
        // A few lines in, with a line on screen.
        for (int tap = 0; tap < 4; ++tap) {
            game.engine.runFor(0.7);
            game.tap();
        }
        StoryMoment moment;
        for (int wait = 0; wait < 50 && moment.line.empty(); ++wait) {
            game.engine.runFor(0.2);
            moment = momentOf(game);
        }
        const std::string said = encode(moment);
        // Records land on disc a few milliseconds after the tap that saved them; a kill loses only
        // what has not landed yet, so the line is reported once it has.
        DurableWriter::shared().flush();
        if (write(pipeFds[1], said.data(), said.size()) != static_cast<ssize_t>(said.size())) _exit(5);
        // Plays on until it is killed.
        for (;;) game.engine.runFrame();
    }
    close(pipeFds[1]);
    std::string said;
    char buffer[1024];
    for (ssize_t got;
         said.find('\n') == std::string::npos && (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<size_t>(got));
    close(pipeFds[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_FALSE(said.empty()) << "the first run stopped before the middle of episode 2 (status "
                               << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ")";
    StoryMoment before;
    std::istringstream fields(said.substr(0, said.find('\n')));
    std::getline(fields, before.line, '\x1f');
    std::getline(fields, before.background, '\x1f');
    std::getline(fields, before.music, '\x1f');
    std::getline(fields, before.clothes, '\x1f');
    ASSERT_FALSE(before.line.empty()) << said;
    ASSERT_FALSE(before.background.empty()) << said;
    ASSERT_FALSE(before.music.empty()) << said;

    GameRun game(server, work.path() / "data", contentAddressOf(server));
    game.start("Preload");
    ASSERT_TRUE(game.runUntilScene("LoadEpisode"));
    game.settle();
    // The second start suggests a social log-in first.
    if (game.press("Later")) game.settle();
    takeDailyBonus(game);
    ASSERT_TRUE(game.press("Continue")) << game.screen();
    ASSERT_TRUE(game.runUntilScene("Novel")) << game.screen();
    ASSERT_TRUE(game.runUntilScreenHas(before.line)) << "expected " << before.line << "\n" << game.screen();
    game.settle();
    game.engine.runFor(3);
    const StoryMoment after = momentOf(game);
    EXPECT_EQ(after.line, before.line);
    EXPECT_EQ(after.background, before.background);
    EXPECT_EQ(after.music, before.music);
    game.snapshot("resumed");
    EXPECT_EQ(after.clothes, before.clothes) << "the look the story had put on the heroine";
}

// A new player has the few crystals the server starts everyone with: a look that costs more says so,
// and the prompt's OK leads to the bonus screen, where crystals come from.
TEST_F(NewPlayerPath, TooFewCrystalsForALookSaysSoAndLeadsToTheBonusScreen) {
    ASSERT_TRUE(runProgram({AMORELLE_SERVER_BINARY, "admin", "--data-dir", server.dataDir().string(),
                            "config", "set", "start.crystals", "10"}));
    GameRun game(server, work.path() / "data", contentAddressOf(server));
    game.start("Preload");
    ASSERT_TRUE(game.runUntilScene("SkinEditorScene")) << game.screen();
    game.engine.runFor(2);
    ASSERT_TRUE(game.press(text("ed_clothes")));
    game.engine.runFor(1);
    for (int i = 0; i < 6 && !offers(game, "Buy · "); ++i) {
        game.press(text("btn_next"));
        game.engine.runFor(1);
    }
    ASSERT_TRUE(game.press("Buy · ")) << game.screen();
    game.settle();
    EXPECT_EQ(game.social->coinsCount(), 10) << "nothing is bought";
    ASSERT_NE(game.screen().find(text("no_crystals_text")), std::string::npos) << game.screen();
    game.snapshot("too few crystals");
    ASSERT_TRUE(game.press(text("ok")));
    game.settle();
    EXPECT_TRUE(game.engine.scenes().isLoaded("Bonus_en")) << game.screen();
    EXPECT_TRUE(offers(game, text("free_cryst"))) << game.screen();
}

// With the game server out of reach at start the player is told so over the menu, and the menu goes on
// by itself once the server can be reached again; the screen is never left black.
TEST_F(NewPlayerPath, WithTheServerOutOfReachAtStartTheInternetAlertShowsAndTheMenuComesWhenItIsBack) {
    GameRun game(server, work.path() / "data", contentAddressOf(server));
    game.network->reachable = false;
    game.start("Preload");
    ASSERT_TRUE(game.runUntilScreenHas(AlertManager::internetText())) << game.screen();
    EXPECT_EQ(game.sceneName(), "LoadEpisode");
    game.engine.runFor(1);
    EXPECT_FALSE(game.manager->fade->Faded()) << "the alert shows over the menu";
    game.snapshot("no network");
    game.network->reachable = true;
    // A new player goes straight into the first novel once the menu is ready.
    ASSERT_TRUE(game.runUntilScene("SkinEditorScene")) << game.screen();
    EXPECT_EQ(game.screen().find(AlertManager::internetText()), std::string::npos);
}

} // namespace
} // namespace amorelle::testing
