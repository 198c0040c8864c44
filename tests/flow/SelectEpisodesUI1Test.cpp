/*
 * Drives the episode menu from start-up to the opened story, mostly against a game server process
 * shared by the suite. A test works on a MenuStage: it loads the menu scene, runs the engine until
 * the readiness reports the menu ready or a scene comes up, then taps tiles and reads back
 * widgets, counters and the log. The log-in trace tells how far the start-up has got. Restart
 * tests carry one stage's content cache into a second stage that takes its content from elsewhere.
 * Progress lives in counters named by novel and group, which tests set to reach finished or unpaid
 * episodes.
 */
#include "MenuStage.h"

#include "flow/SceneNames.h"
#include "flow/SelectEpisodeUI_AnimateImage.h"
#include "flow/Installation.h"
#include "flow/LoaderUI.h"
#include "content/ContentKeys.h"
#include "platform/CatalogIndex.h"
#include "platform/FileIO.h"
#include "platform/Sha256.h"
#include "scenes/FlowScenes.h"
#include "platform/HeadlessDeviceServices.h"
#include "platform/Image.h"
#include "platform/NetworkReachability.h"
#include "platform/RectTransform.h"
#include "platform/Text.h"
#include "story/Fade.h"
#include "support/GameText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace amorelle {
namespace {

using testing::MenuStage;
using testing::text;

// A novel made by hand, apart from any content. The id gives the text keys, so "7" looks up
// n7_title and n7_description. The counts are the episodes out in Russian, the episodes in all,
// and the episodes out in English.
std::shared_ptr<SpritedDescriptionNovel> novelRecord(const std::string& id, int released, int endNovel,
                                                     int localized) {
    return std::make_shared<SpritedDescriptionNovel>(
        SpritedDecription("n" + id + "_title", "n" + id + "_description", nullptr, id, released, false),
        nullptr, endNovel, localized);
}

// The demo content as its next update publishes it: the first novel under another title, in both
// languages.
void publishWithFirstTitle(const std::filesystem::path& to, const std::string& title) {
    // Without an overwrite option the copy fails on files already there, so the caller clears the
    // target first.
    std::filesystem::copy(testing::builtDemoNovels(), to, std::filesystem::copy_options::recursive);
    auto index = parseCatalogIndex(readWholeFile(to / "catalog.json").value()).value();
    auto table = std::find_if(index.assets.begin(), index.assets.end(), [](const CatalogAsset& asset) {
        return asset.key == contentKey::novelDescriptions;
    });
    ASSERT_NE(table, index.assets.end());
    std::string text = readWholeFile(to / table->file).value();
    // A line of the table is the key, the Russian text and the English text, parted by tabs. The
    // tab in the search keeps out keys that merely begin the same, and the replacement stops short
    // of the newline, so the next line stays intact.
    const size_t line = text.find("n1_title\t");
    ASSERT_NE(line, std::string::npos);
    text.replace(line, text.find('\n', line) - line, "n1_title\t" + title + "\t" + title);
    // Files are named by the SHA-256 of what they hold, so the changed table gets a new name and a
    // cached copy of the old one cannot pass for it. The files map, the asset's entry and its
    // dependencies must all name the new file.
    const std::string file = sha256Hex(text);
    ASSERT_TRUE(writeFileAtomically(to / file, text));
    index.files[file] = text.size();
    table->file = file;
    table->size = text.size();
    index.dependencies[contentKey::novelDescriptions] = {file};
    // Written last, so the index names a file that is already there.
    ASSERT_TRUE(writeFileAtomically(to / "catalog.json", writeCatalogIndex(index)));
}

// The menu against the real game server; a new account starts with 10 crystals and 2 keys.
class SelectEpisodesUI1Test : public ::testing::Test {
protected:
    // One server process serves the whole suite. A derived suite such as EpisodeLineTest runs this
    // pair again and has a process of its own.
    static void SetUpTestSuite() { server = std::make_unique<testing::GameServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        ASSERT_TRUE(server) << "the game server did not start";
        stage = std::make_unique<MenuStage>(*server);
    }
    void TearDown() override {
        // The stage goes first, while the links and the Localization its objects may use are still
        // installed.
        stage.reset();
        InstallationLinks::installed.reset();
        Localization::installed.reset();
    }
    // An existing player's menu, ready.
    void openForExistingPlayer() {
        ASSERT_TRUE(stage->logInExistingPlayer());
        ASSERT_TRUE(stage->openReady()) << stage->menu->readiness().loginFlow();
    }
    // A returning player's next start: the content cache the menu has just filled, the content from
    // the given place, the loader of the played game.
    void restartWithTheCacheFrom(const std::filesystem::path& content) {
        // A plain folder: a second data directory would take the game's settings with it.
        const auto kept =
            std::filesystem::temp_directory_path() / ("amorelle-kept-cache-" + std::to_string(::getpid()));
        std::filesystem::remove_all(kept);
        // Taken before the old stage goes, because the cache lies in its data directory.
        std::filesystem::copy(stage->data.path() / "cache", kept, std::filesystem::copy_options::recursive);
        // Emptied first: assigning alone would build the new stage while the old one still lived.
        stage.reset();
        stage = std::make_unique<MenuStage>(*server, content);
        std::filesystem::copy(kept, stage->data.path() / "cache",
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove_all(kept);
        // Marks the installation as entered before; without it the start-up would take the
        // first-entry path, with its longer wait, and not a returning player's.
        SettingsStore::shared().setInt("cCache", 1);
        buildFlowFrame(*stage->services);
        ASSERT_NE(stage->manager->loader, nullptr);
    }
    // Runs until the menu is ready, noting whether the loader ever covered it.
    bool openReadyWatchingTheLoader(bool& loaderShown) {
        stage->load();
        return stage->engine.runUntil(
            [&] {
                // Kept once true, and read before the readiness in the same check, so a loader
                // seen in a single check still counts, the last one included.
                loaderShown = loaderShown || stage->manager->loader->gameObject().activeSelf();
                return stage->menu->readiness().handelerOked();
            },
            MenuStage::answerWait);
    }
    // The default group holds the episode the player is at, counted from 1; a novel is finished
    // when the number passes its last episode. The reference belongs to the current stage's data
    // keeper, so fetch it again after a restart.
    IntSaveData& counter(const std::string& novel, const char* group = "_LastEpisodeIndex") {
        return stage->manager->dataKeeper->getData(novel, group);
    }

    static inline std::unique_ptr<testing::GameServerProcess> server;
    std::unique_ptr<MenuStage> stage;
};

TEST_F(SelectEpisodesUI1Test, NewPlayerGoesStraightIntoTheFirstNovelsEditor) {
    stage->load();
    // Looked at in every check on the way, since the menu scene does load for a new player; what
    // must not happen is that the fade lifts while it is the active scene.
    bool menuUncovered = false;
    ASSERT_TRUE(stage->engine.runUntil(
        [&] {
            if (stage->menu && stage->activeSceneName() == sceneNames::loadEpisode &&
                !stage->manager->fade->Faded())
                menuUncovered = true;
            return stage->activeSceneName() == sceneNames::skinEditor;
        },
        MenuStage::answerWait));
    EXPECT_FALSE(menuUncovered) << "the menu was shown to a new player";
    EXPECT_EQ(stage->manager->novelState().currentNovelId(), "1");
    EXPECT_TRUE(stage->social->identity().episodeWasLoaded());
    EXPECT_TRUE(stage->manager->editorFlags.SkinEditorFirstChoises());
    // _LPN holds the id of the last played novel, which the resume panel goes by at a later entry.
    EXPECT_EQ(SettingsStore::shared().getString("_LPN"), "1");
}

TEST_F(SelectEpisodesUI1Test, StartUpTraceAndReadyMenuForAnExistingPlayer) {
    openForExistingPlayer();
    SelectEpisodesUI1& menu = *stage->menu;
    // The configuration, the log-in and the catalogue are asked for together; the trace has their
    // answers in the order they came.
    EXPECT_TRUE(menu.readiness().loginFlow().starts_with("net_1!nl...!n")) << menu.readiness().loginFlow();
    EXPECT_NE(menu.readiness().loginFlow().find("cf_1!n"), std::string::npos) << menu.readiness().loginFlow();
    EXPECT_NE(menu.readiness().loginFlow().find("ls_1!n"), std::string::npos);
    EXPECT_NE(menu.readiness().loginFlow().find("cah_l:TruenTrue!n"), std::string::npos)
        << menu.readiness().loginFlow();
    EXPECT_FALSE(menu.readiness().helpTimerRunning()) << "the log-in help is not due once ready";
    EXPECT_EQ(SettingsStore::shared().getInt("cCache"), 1);
    // Tiles do not go by id: in the demo content tile 0 is novel 1, tile 1 is novel 3 and tile 2
    // is novel 2. Other tests count on this.
    ASSERT_EQ(menu.catalogue().currentNovelList().size(), 3u);
    EXPECT_EQ(stage->tile(0).nameOfNovel->text(),
              stage->manager->novelState().novelsDescr()->getTextForKey("n1_title"));
    EXPECT_TRUE(stage->tile(1).shildicNov->activeSelf()) << "novel 3 carries the badge";
    EXPECT_FALSE(stage->tile(0).shildicNov->activeSelf());
    // The resume panel shows the last played novel, 1 when none was played.
    ASSERT_TRUE(menu.catalogue().lastSelectedInfo());
    EXPECT_EQ(menu.catalogue().lastSelectedInfo()->Id(), "1");
    EXPECT_EQ(menu.lastNovelEpisode->text(), text("глава") + " 1");
    EXPECT_TRUE(menu.lastNovelResumeButton->activeSelf());
    // The menu may be ready before the fade has finished lifting, so it is given a second.
    stage->engine.runFor(1);
    EXPECT_FALSE(stage->manager->fade->Faded()) << "the menu is uncovered";
}

// A returning player's catalogue is in the cache: the menu shows it without waiting for the content
// server, here one that cannot be reached, and without the loader.
TEST_F(SelectEpisodesUI1Test, AReturningPlayersMenuComesFromTheCacheWithoutTheContentServer) {
    // This first visit, with the content at hand, is what fills the cache that the restart carries
    // over.
    openForExistingPlayer();
    restartWithTheCacheFrom("http://127.0.0.1:9/content/");
    // The new stage has to log in again; the game server still answers, only the content server
    // does not.
    ASSERT_TRUE(stage->logInExistingPlayer());
    bool loaderShown = false;
    ASSERT_TRUE(openReadyWatchingTheLoader(loaderShown)) << stage->menu->readiness().loginFlow();
    ASSERT_EQ(stage->menu->catalogue().currentNovelList().size(), 3u);
    ASSERT_TRUE(stage->manager->novelState().novelsDescr()) << "the titles from the cache too";
    EXPECT_EQ(stage->tile(0).nameOfNovel->text(),
              stage->manager->novelState().novelsDescr()->getTextForKey("n1_title"));
    EXPECT_FALSE(loaderShown);
}

// The first scene reads the cached catalogue and its texts ahead while the logo shows; the menu shows
// them, and once it holds them itself the read-ahead holds nothing: the texts it has read go.
TEST_F(SelectEpisodesUI1Test, TheCatalogueReadAheadServesTheMenuAndIsHeldNoLonger) {
    openForExistingPlayer();
    restartWithTheCacheFrom("http://127.0.0.1:9/content/");
    ASSERT_TRUE(stage->logInExistingPlayer());
    stage->manager->readMenuCatalogueAhead();
    // The count is of assets in memory: the 2 are the catalogue and its texts. Waiting for both
    // before the menu loads makes sure that it meets a finished read-ahead, not one under way.
    ASSERT_TRUE(
        stage->engine.runUntil([&] { return stage->catalog->loadedCount() == 2; }, MenuStage::answerWait))
        << "the catalogue and its texts in memory before the menu";
    bool loaderShown = false;
    ASSERT_TRUE(openReadyWatchingTheLoader(loaderShown)) << stage->menu->readiness().loginFlow();
    ASSERT_EQ(stage->menu->catalogue().currentNovelList().size(), 3u);
    // The texts may be let go some frames after the menu is ready, so the fall from 2 to 1 is
    // waited for.
    EXPECT_TRUE(
        stage->engine.runUntil([&] { return stage->catalog->loadedCount() == 1; }, MenuStage::answerWait))
        << "only the catalogue the menu keeps stays; " << stage->catalog->loadedCount() << " assets held";
    EXPECT_FALSE(loaderShown);
}

// A newer catalogue on the content server replaces the cached one on the menu once it has come.
TEST_F(SelectEpisodesUI1Test, TheCachedCatalogueGivesWayToTheNewerOneWhenItArrives) {
    openForExistingPlayer();
    // The process id keeps test runs going side by side out of each other's folder; whatever an
    // earlier run left under the same id is removed before the copy.
    const auto published =
        std::filesystem::temp_directory_path() / ("amorelle-published-" + std::to_string(::getpid()));
    std::filesystem::remove_all(published);
    publishWithFirstTitle(published, "Дожди к удаче");
    restartWithTheCacheFrom(published);
    ASSERT_TRUE(stage->logInExistingPlayer());
    bool loaderShown = false;
    ASSERT_TRUE(openReadyWatchingTheLoader(loaderShown)) << stage->menu->readiness().loginFlow();
    // The menu becomes ready on the cached catalogue, so the new title is waited for separately.
    EXPECT_TRUE(stage->engine.runUntil([&] { return stage->tile(0).nameOfNovel->text() == "Дожди к удаче"; },
                                       MenuStage::answerWait))
        << stage->tile(0).nameOfNovel->text();
    EXPECT_NE(stage->menu->readiness().loginFlow().find("ls_1!n"), std::string::npos);
    EXPECT_FALSE(loaderShown);
    // The stage takes its content from this folder, so it goes before the folder does.
    stage.reset();
    std::filesystem::remove_all(published);
}

TEST_F(SelectEpisodesUI1Test, ResumePanelOfAFinishedNovelHasNoResumeButton) {
    // Both values are set before the menu opens, since the resume panel is filled at entry. Novel
    // 3 ends before episode 2, so a counter of 2 means finished.
    SettingsStore::shared().setString("_LPN", "3");
    counter("n3").setData(2);
    openForExistingPlayer();
    EXPECT_EQ(stage->menu->catalogue().lastSelectedInfo()->Id(), "3");
    EXPECT_EQ(stage->menu->lastNovelEpisode->text(), text("ЗАВЕРШЕНО"));
    EXPECT_FALSE(stage->menu->lastNovelResumeButton->activeSelf());
}

// Each case makes its own menu against a server where nothing answers.
class SelectEpisodesUI1OfflineTest : public ::testing::Test {
protected:
    // Each test's stage is a local and already gone here, so only what is installed globally is
    // left to clear.
    void TearDown() override {
        InstallationLinks::installed.reset();
        Localization::installed.reset();
    }
};

// Against a server that never answers, so that nothing becomes ready and the start-up's progress shows
// in the log-in help's routine, which starts right after the wait.
TEST_F(SelectEpisodesUI1OfflineTest, CacheIsClearedOnceWithALongerWait) {
    MenuStage stage("https://127.0.0.1:9/", "");
    // First entry of the installation: 2 s before the start-up goes on.
    SelectEpisodesUI1& first = stage.load();
    // 1.5 s is still inside the 2 s wait; the further second makes 2.5 s, past it.
    stage.engine.runFor(1.5);
    EXPECT_FALSE(first.readiness().helpTimerRunning());
    stage.engine.runFor(1);
    EXPECT_TRUE(first.readiness().helpTimerRunning());
    EXPECT_EQ(SettingsStore::shared().getInt("cCache"), 1);
    // Any later entry goes on at once.
    SelectEpisodesUI1& later = stage.load();
    // Two frames in place of the 2 s: the routine can be running by now only if the wait was
    // skipped.
    stage.engine.runFrames(2);
    EXPECT_TRUE(later.readiness().helpTimerRunning());
}

TEST_F(SelectEpisodesUI1Test, EnglishHidesTheUntranslatedNovel) {
    Localization::instance().setSelectedIndex(1);
    openForExistingPlayer();
    EXPECT_TRUE(stage->tile(0).gameObject().activeSelf());
    EXPECT_TRUE(stage->tile(1).gameObject().activeSelf());
    // The tile keeps its novel and only its object is switched off, which is why the change back
    // to Russian below shows it at once, without a new list.
    EXPECT_EQ(stage->tile(2).CurrentNovel()->Id(), "2");
    EXPECT_FALSE(stage->tile(2).gameObject().activeSelf());
    // A hidden tile leaves no hole: with the first one gone too, the second takes its place.
    const Vec2 firstPlace = stage->tile(0).gameObject().rectTransform()->anchoredPosition;
    stage->tile(0).gameObject().setActive(false);
    // Hiding a tile does not count on moving the others at once, so a frame is run before the
    // positions are read.
    stage->engine.runFrame();
    EXPECT_EQ(stage->tile(1).gameObject().rectTransform()->anchoredPosition.x, firstPlace.x);
    EXPECT_EQ(stage->tile(1).gameObject().rectTransform()->anchoredPosition.y, firstPlace.y);
    stage->tile(0).gameObject().setActive(true);
    // Back in Russian the same tile comes back.
    Localization::instance().setSelectedIndex(0);
    EXPECT_TRUE(stage->tile(2).gameObject().activeSelf());
}

struct EpisodeLineCase {
    const char* name;
    int language;
    // The episode number the player is at. It may exceed the count released, and beyond the
    // novel's full count it means finished.
    int counter;
    std::string expected; // "ЗАВЕРШЕНО" or "a b": a of b
};
// GoogleTest finds this through the argument's namespace and puts the case's name in its messages;
// otherwise it would print the raw bytes of the struct.
void PrintTo(const EpisodeLineCase& c, std::ostream* os) {
    *os << c.name;
}

class EpisodeLineTest : public SelectEpisodesUI1Test,
                        public ::testing::WithParamInterface<EpisodeLineCase> {};

// A novel with 10 episodes out in Russian, 7 in English, and 20 in all.
TEST_P(EpisodeLineTest, DetailLineShowsTheEpisodeReachedOfTheReleased) {
    Localization::instance().setSelectedIndex(GetParam().language);
    SelectEpisodesUI1& menu = stage->load();
    // Keeps the start-up from going on to the log-in, so that the lines below alone decide what
    // the panel shows. It is replaced before the test runs its first frame.
    menu.isNetworkReachable = [] { return false; };
    stage->engine.runFrame();
    auto novel = novelRecord("7", 10, 20, 7);
    // Selected first, because the counter set next is that of the currently selected novel.
    stage->manager->selectNovelInUI(novel);
    stage->manager->novelState().currentlastEpNum()->setData(GetParam().counter);
    menu.episodeInfo->prepareWith(novel);
    std::string expected = GetParam().expected;
    if (expected == "ЗАВЕРШЕНО") {
        expected = text("ЗАВЕРШЕНО");
    } else {
        // The case "4 10" becomes "4 из 10" in Russian; in English the word between comes from the
        // same text key.
        expected.replace(expected.find(' '), 1, " " + text("из") + " ");
    }
    EXPECT_EQ(menu.episodeInfo->currenrSeria->text(), expected);
}

// The episode shown is the counter cut to the count out in the language: 12 gives 10 of 10 in
// Russian, 9 gives 7 of 7 in English. Passing that count is not yet the end; the finished text
// needs a counter above all 20, hence 21.
INSTANTIATE_TEST_SUITE_P(Counters, EpisodeLineTest,
                         ::testing::Values(EpisodeLineCase{"Counter4", 0, 4, "4 10"},
                                           EpisodeLineCase{"Counter12", 0, 12, "10 10"},
                                           EpisodeLineCase{"Counter21", 0, 21, "ЗАВЕРШЕНО"},
                                           EpisodeLineCase{"EnglishCounter4", 1, 4, "4 7"},
                                           EpisodeLineCase{"EnglishCounter9", 1, 9, "7 7"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectEpisodesUI1Test, NoNetworkAtEntryShowsTheInternetAlertAndTheMenuComesWhenItReturns) {
    ScriptedReachability network;
    network.reachable = false;
    SelectEpisodesUI1& menu = stage->load();
    menu.isNetworkReachable = [&network] { return network.isReachable(); };
    // Time enough for a log-in to start if the menu did not hold it back; the empty trace shows
    // that not even a first step was noted.
    stage->engine.runFor(3);
    EXPECT_TRUE(stage->logged(AlertManager::internetText()));
    EXPECT_TRUE(menu.readiness().loginFlow().empty());
    EXPECT_FALSE(menu.readiness().handelerOked());
    EXPECT_FALSE(stage->social->isServerLogined());
    EXPECT_FALSE(stage->manager->fade->Faded()) << "the alert shows over the menu, not over black";

    // Nothing tells the menu of the change: it has to ask again by itself and carry on with the
    // start-up.
    network.reachable = true;
    ASSERT_TRUE(
        stage->engine.runUntil([&] { return menu.readiness().handelerOked(); }, MenuStage::answerWait));
    EXPECT_TRUE(stage->social->isServerLogined());
}

// With no stories in the content the menu shows no empty tiles and says why, once a run.
TEST_F(SelectEpisodesUI1Test, EmptyContentShowsNoBlankTilesAndSaysWhyOnce) {
    testing::TempDataDir empty;
    // SetUp has made a stage with the usual content; it goes before its replacement is built.
    stage.reset();
    stage = std::make_unique<MenuStage>(*server, empty.path());
    SelectEpisodesUI1& menu = stage->load();
    // Empty content must not keep the menu from becoming ready, or the player would be left
    // waiting.
    ASSERT_TRUE(
        stage->engine.runUntil([&] { return menu.readiness().handelerOked(); }, MenuStage::answerWait));
    stage->engine.runFor(1);
    EXPECT_TRUE(stage->logged(text("content_missing")));
    EXPECT_FALSE(menu.lastNovelMaskSize->activeSelf()) << "no title-less resume panel";
    for (EpisodeUI* tile : menu.episodeListUI_up->episodes) EXPECT_FALSE(tile->gameObject().activeSelf());
    EXPECT_FALSE(stage->manager->fade->Faded()) << "the menu is not left black";
}

TEST_F(SelectEpisodesUI1Test, UpdateAlertBlocksTheMenuAndItsOkOpensTheStorePage) {
    // Installed before the menu loads, since the menu already holds the address when load returns.
    auto links = std::make_unique<InstallationLinks>();
    links->storePage = "https://store.example.org/amorelle";
    InstallationLinks::installed.install(std::move(links));
    SelectEpisodesUI1& menu = stage->load();
    EXPECT_EQ(menu.storeAddress, "https://store.example.org/amorelle") << "the installation's store page";
    // Lower than the version the game server's configuration names, so the update alert comes up.
    // It must be in place before that answer is judged.
    menu.installedVersion = "0.9";
    // The result is not asserted here: the log is checked after 2 s more, which also give late
    // answers the time to open the menu by mistake.
    stage->engine.runUntil([&] { return stage->logged(text("vers_available")); }, MenuStage::answerWait);
    stage->engine.runFor(2);
    EXPECT_TRUE(stage->logged(text("vers_available")));
    // The log-in went out beside the configuration, but whatever answers, the menu stays shut.
    EXPECT_FALSE(menu.readiness().handelerOked());
    EXPECT_EQ(menu.readiness().loginFlow().find("cf_"), std::string::npos) << menu.readiness().loginFlow();
    EXPECT_TRUE(stage->manager->fade->Faded()) << "nothing of the menu is shown";
    // Starts from fresh device services, so that the list read below holds just what this OK
    // opens.
    DeviceServices::installed.reset();
    ASSERT_NE(AlertManager::instance, nullptr);
    AlertManager::instance->presbuttonOK();
    // A cast by reference throws std::bad_cast if the current services are of another kind, so the
    // test cannot go on with a wrong list.
    const auto& opened = dynamic_cast<HeadlessDeviceServices&>(DeviceServices::current()).openedAddresses();
    EXPECT_EQ(opened, std::vector<std::string>{"https://store.example.org/amorelle"});
}

TEST_F(SelectEpisodesUI1Test, SecondTileTapWhileThePanelOpensIsIgnored) {
    openForExistingPlayer();
    SelectEpisodesUI1& menu = *stage->menu;
    // Both taps come without a frame between them, while the first is still opening the panel. The
    // second must change neither the selection nor its own tile's icon.
    menu.SelectEpisode(stage->tile(0).CurrentNovel(), stage->tile(0).EpisodeIcon());
    menu.SelectEpisode(stage->tile(1).CurrentNovel(), stage->tile(1).EpisodeIcon());
    EXPECT_EQ(menu.panel().currentSelectedInfo()->Id(), "1");
    // The tapped tile's icon stays hidden from the tap until the panel has closed.
    EXPECT_FALSE(stage->tile(0).EpisodeIcon()->gameObject().activeSelf());
    EXPECT_TRUE(stage->tile(1).EpisodeIcon()->gameObject().activeSelf());
    stage->engine.runFor(1);
    EXPECT_TRUE(menu.infoGameObject->activeSelf());
    EXPECT_FALSE(menu.animateImage->gameObject().activeSelf());
    // A novel not yet played stands at episode 1, and novel 1 has 3 episodes out.
    EXPECT_EQ(menu.episodeInfo->currenrSeria->text(), "1 " + text("из") + " 3");
    menu.closeTaped();
    stage->engine.runFor(1);
    EXPECT_FALSE(menu.episodeInfo->gameObject().activeSelf());
    EXPECT_TRUE(stage->tile(0).EpisodeIcon()->gameObject().activeSelf());
    // Closed: the next tap opens the other novel.
    menu.SelectEpisode(stage->tile(1).CurrentNovel(), stage->tile(1).EpisodeIcon());
    EXPECT_EQ(menu.panel().currentSelectedInfo()->Id(), "3");
}

TEST_F(SelectEpisodesUI1Test, PullingPastTheTopEnlargesTheResumePoster) {
    SelectEpisodesUI1& menu = stage->load();
    menu.isNetworkReachable = [] { return false; };
    stage->engine.runFrame();
    // Both heights are fixed by hand so that the scale does not hang on the layout: with 2000 of
    // content and a poster of 500, a pull of 0.1 past the top, which is position 1, must give
    // 1.08.
    menu.contentTrans->rectTransform()->sizeDelta.y = 2000;
    menu.lastNovelSprite->gameObject().rectTransform()->sizeDelta.y = 500;
    menu.scrolledScroll(1.1f);
    EXPECT_NEAR(menu.lastNovelSprite->transform().localScale().x, 1.08f, 1e-5);
    EXPECT_NEAR(menu.lastNovelSprite->transform().localScale().y, 1.08f, 1e-5);
    EXPECT_FLOAT_EQ(menu.lastNovelSprite->transform().localScale().z, 1);
    menu.scrolledScroll(1);
    EXPECT_FLOAT_EQ(menu.lastNovelSprite->transform().localScale().x, 1);
    EXPECT_FALSE(menu.bigImageWasScaled());
}

TEST_F(SelectEpisodesUI1Test, RestartOfAFinishedNovelStartsEpisodeOneWithoutAlertOrKey) {
    openForExistingPlayer();
    SelectEpisodesUI1& menu = *stage->menu;
    // Novel 1 ends with episode 3, so 4 is past the end. The tap that follows makes it the current
    // novel, the one isEndOfCurrentNovel judges.
    counter("n1").setData(4);
    menu.SelectEpisode(stage->tile(0).CurrentNovel(), stage->tile(0).EpisodeIcon());
    ASSERT_TRUE(stage->manager->isEndOfCurrentNovel());
    const int keys = stage->social->keysCount();
    // Alerts count only from here on; the start-up has already written to the log.
    stage->log.clear();
    // True asks for a restart, which puts the counter back to 1. With false the same finished
    // novel gives just an alert, as PlayOfAFinishedNovelOnlyAlerts shows.
    menu.playTaped(true);
    ASSERT_TRUE(stage->runUntilScene(sceneNames::skinEditor));
    EXPECT_FALSE(stage->logged("alert:"));
    EXPECT_EQ(stage->social->keysCount(), keys);
    EXPECT_EQ(counter("n1").data(), 1);
    EXPECT_EQ(stage->manager->resourceManager->loadedNovelName, "n1");
}

// The menu darkens and quietens for the story; a story whose content cannot be had never opens, and
// the menu comes back into view.
TEST_F(SelectEpisodesUI1Test, AnEpisodeWithoutContentLeavesThePlayerOnTheMenu) {
    openForExistingPlayer();
    // Novel 4 is not in the demo content, so its record is made here and the icon borrowed from
    // tile 0. The selection goes through; the lack shows only when play asks for the content.
    stage->menu->SelectEpisode(novelRecord("4", 3, 10, 3), stage->tile(0).EpisodeIcon());
    stage->log.clear();
    stage->menu->playTaped(false);
    ASSERT_TRUE(stage->engine.runUntil([&] { return stage->logged(AlertManager::internetText()); }, 20));
    // Two more seconds let a scene that was wrongly on its way appear, and let the fade lift
    // again.
    stage->engine.runFor(2);
    EXPECT_EQ(stage->activeSceneName(), sceneNames::loadEpisode);
    EXPECT_FALSE(stage->engine.scenes().isLoaded("Novel"));
    EXPECT_FALSE(stage->engine.scenes().isLoaded(sceneNames::skinEditor));
    ASSERT_TRUE(stage->manager->fade);
    EXPECT_FALSE(stage->manager->fade->Faded());
}

TEST_F(SelectEpisodesUI1Test, PlayOfAFinishedNovelOnlyAlerts) {
    openForExistingPlayer();
    counter("n1").setData(4);
    stage->menu->SelectEpisode(stage->tile(0).CurrentNovel(), stage->tile(0).EpisodeIcon());
    stage->menu->playTaped(false);
    stage->engine.runFor(1);
    EXPECT_TRUE(stage->logged(text("nov_completed")));
    EXPECT_EQ(stage->activeSceneName(), sceneNames::loadEpisode);
}

TEST_F(SelectEpisodesUI1Test, KeyDueWithNoKeyDoesNothingAndWithOneSpendsItOnce) {
    openForExistingPlayer();
    SelectEpisodesUI1& menu = *stage->menu;
    // The player is at episode 3 but the last one paid for is 2, so a key is due.
    counter("n1").setData(3);
    counter("n1", "_LastPayEpisodeIndex").setData(2);
    menu.SelectEpisode(stage->tile(0).CurrentNovel(), stage->tile(0).EpisodeIcon());
    ASSERT_TRUE(stage->manager->needKeyForCurrentEpisodeNovel());

    stage->social->setKeysCount(0);
    stage->log.clear();
    menu.playTaped(false);
    stage->engine.runFor(1);
    EXPECT_EQ(stage->activeSceneName(), sceneNames::loadEpisode);
    EXPECT_FALSE(stage->logged("alert:"));
    EXPECT_EQ(counter("n1", "_LastPayEpisodeIndex").data(), 2);

    stage->social->setKeysCount(1);
    // The key leaves the count at the tap, while the paid index moves from 2 to 3 only with the
    // server's answer; from then on 3 against 3 means that no key is due.
    menu.playTaped(false);
    // A second tap while the server is asked spends nothing more.
    menu.playTaped(false);
    EXPECT_EQ(stage->social->keysCount(), 0);
    EXPECT_EQ(counter("n1", "_LastPayEpisodeIndex").data(), 2) << "the episode waits for the server's word";
    ASSERT_TRUE(stage->engine.runUntil([&] { return counter("n1", "_LastPayEpisodeIndex").data() == 3; },
                                       MenuStage::answerWait));
    EXPECT_EQ(stage->social->keysCount(), 0);
    EXPECT_FALSE(stage->manager->needKeyForCurrentEpisodeNovel()) << "the same episode is not charged again";
    EXPECT_TRUE(stage->runUntilScene(sceneNames::skinEditor));
}

// A server that never answers: the log-in fails, the menu waits, and after 55 s the help offers to send
// the start-up trace.
TEST_F(SelectEpisodesUI1OfflineTest, LogInHelpOffersTheTraceAfterTheTimeOut) {
    // Port 9 on loopback: nothing listens there.
    MenuStage stage("https://127.0.0.1:9/", "");
    SelectEpisodesUI1& menu = stage.load();
    // Short of the 55 s, so there is no help yet. The wait below adds up to 40 s, 70 s in all,
    // which leaves room past the time-out.
    stage.engine.runFor(30);
    EXPECT_EQ(stage.activeSceneName(), sceneNames::loadEpisode);
    EXPECT_FALSE(stage.logged(text("login_err")));
    EXPECT_TRUE(menu.readiness().helpTimerRunning());
    stage.engine.runUntil([&] { return stage.logged(text("login_err")); }, 40);
    EXPECT_TRUE(stage.logged(text("login_err")));
    EXPECT_FALSE(menu.readiness().handelerOked());
    // The trace notes a failed configuration as cf_0, where a start-up that works has cf_1.
    EXPECT_NE(menu.readiness().loginFlow().find("cf_0!n"), std::string::npos) << menu.readiness().loginFlow();
    EXPECT_NE(menu.readiness().loginFlow().find("l_1!n"), std::string::npos) << menu.readiness().loginFlow();
    // OK sends the trace as a report.
    ASSERT_TRUE(AlertManager::instance->pressOK);
}

} // namespace
} // namespace amorelle
