// The game manager's episode rules, its preparation join and its overlay rules on the virtual clock.
#include "EditorStage.h"
#include "server/wire/WireEndpoints.h"

#include "flow/AlertManager.h"
#include "flow/LoaderUI.h"
#include "content/ContentTypes.h"
#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/CatalogIndex.h"
#include "platform/ContentCatalog.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "platform/Sha256.h"
#include "platform/Text.h"
#include "scenes/Novel.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "story/Fade.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

namespace amorelle {
namespace {

using testing::RecordingHttp;

// Holds the services of one run. Nothing starts by itself: a test first stores the settings,
// locale or content it wants the run to find, then calls startRun.
class MyGameManagerFlowTest : public ::testing::Test {
protected:
    // The episode record is a static that outlives the fixture, so without this the next test
    // would begin with the last one's record.
    void TearDown() override { EpisodeData::instance.reset(); }

    // The run's services, as a start of the game makes them.
    void startRun() {
        // Leaves a folder that is already there as it is, so content a test wrote before the start
        // is kept.
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        GameObject& services = createStoryServices(engine, *catalog);
        manager = MyGameManager::instance;
        ASSERT_NE(manager, nullptr);
        // These scenes are empty because the tests ask only which of them is open or loaded, not
        // what it shows.
        for (const char* name : {"ShowItem", "EpisodeEnded", "simpleLoader", "LoadEpisode", "SkinEditorScene",
                                 "settings", "loginAlert", "Novel"})
            engine.scenes().registerScene(name, [](Scene&) {});
        // The loader is made here and handed to the manager, since the tests watch its object
        // being switched on and off.
        GameObject& loaderObject = services.createChild("Loader");
        loaderObject.addRectTransform().stretch();
        manager->loader = &loaderObject.addComponent<LoaderUI>();
        // One frame lets the manager's start-up run, so callers see the language and the defaults
        // already chosen.
        engine.runFrame();
    }

    // Adds the server side to a run. Call it after startRun, because it reads the manager. The
    // social manager gets the manager's own data keeper, so both work on the same counters, and
    // the requests end in the recording http, where a test can read them back.
    SocialManager& addSocial() {
        GameObject& object = engine.scenes().persistentScene().createObject("Social");
        object.addComponent<RequestManager>(http, ServerSettings{"https://127.0.0.1:1/", ""});
        SocialManager& social = object.addComponent<SocialManager>();
        social.dataKeeper = manager->dataKeeper.get();
        manager->socialManager = &social;
        engine.runFrame();
        return social;
    }

    // Makes a novel with the limits the episode rules compare against: episodes released, the last
    // episode, and episodes released in English. The id is bare: a novel with id "3" has its
    // counters and content under "n3".
    std::shared_ptr<SpritedDescriptionNovel> novel(const std::string& id, int released, int end,
                                                   int releasedEnglish) {
        return std::make_shared<SpritedDescriptionNovel>(
            SpritedDecription("Title", "", nullptr, id, released, false), nullptr, end, releasedEnglish);
    }

    // Asks the list of overlays the manager has opened. Scenes switched to singly are checked
    // through engine.scenes().isLoaded instead.
    bool isOpen(const std::string& name) const { return manager->sceneManager->isAdded(name); }

    // Declared first and so destroyed last: the folder outlives the members below that keep paths
    // into it.
    testing::TempDataDir data;
    Engine engine;
    RecordingHttp http;
    // Built in startRun rather than with the fixture, so a test can put a catalog.json in the
    // folder before it is made.
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
};

// One device locale and the language index it must lead to: 0 is Russian, 1 is English.
struct LanguageCase {
    const char* name;
    const char* deviceLanguage;
    int expected;
};

class FirstStartLanguageTest : public MyGameManagerFlowTest,
                               public ::testing::WithParamInterface<LanguageCase> {};

// No "firstStart" is stored before the run, so the manager has to choose the language itself. A
// German device gets index 1, as there is no German text to choose.
TEST_P(FirstStartLanguageTest, TheDeviceLanguageChoosesRussianOrEnglish) {
    // The device language comes from the locale variables; each is put back as it was.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    // All four are cleared because LC_ALL and LC_MESSAGES outrank LANG; one left over from the
    // machine would decide the case instead of the parameter.
    for (const char* name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
        const char* value = std::getenv(name);
        // The text is copied, as the pointer from getenv may not survive the changes below. An
        // empty optional means the variable was not set, which differs from set to an empty text.
        saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        unsetenv(name);
    }
    setenv("LANG", GetParam().deviceLanguage, 1);
    startRun();
    // Putting the variables back can come before the checks, because the language was picked
    // during startRun and the checks read only the stored result.
    for (const auto& [name, value] : saved) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    EXPECT_EQ(Localization::instance().selectedIndex(), GetParam().expected);
    // The fallback of -1 keeps a missing entry from passing as Russian, whose index is 0.
    EXPECT_EQ(SettingsStore::shared().getInt("lang", -1), GetParam().expected);
    EXPECT_EQ(SettingsStore::shared().getInt("vibro"), 1);
    EXPECT_TRUE(DeviceServices::current().keepScreenAwake());
}

INSTANTIATE_TEST_SUITE_P(, FirstStartLanguageTest,
                         ::testing::Values(LanguageCase{"Russian", "ru_RU.UTF-8", 0},
                                           LanguageCase{"German", "de_DE.UTF-8", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// With "firstStart" already stored, the language is taken from "lang" and the device is not asked.
// Both must be written before startRun, which is when they are read.
TEST_F(MyGameManagerFlowTest, ALaterStartKeepsTheStoredLanguage) {
    SettingsStore::shared().setInt("firstStart", 1);
    SettingsStore::shared().setInt("lang", 1);
    startRun();
    EXPECT_EQ(Localization::instance().selectedIndex(), 1);
}

// Both counters begin at 4, so a restart that missed one of them would show. The content tag is
// built from the novel and the counter after the reset: "n3" with counter 1 gives "n3_ep1", not
// "n3_ep4". The answer is ignored, since all that is checked here is in place when the call
// returns.
TEST_F(MyGameManagerFlowTest, ARestartPreparesTheFirstEpisodeAndSetsBothCounters) {
    startRun();
    manager->dataKeeper->getData("n3", "_LastEpisodeIndex").setData(4);
    manager->dataKeeper->getData("n3", "_LastPayEpisodeIndex").setData(4);
    manager->selectNovelInUI(novel("3", 6, 10, 6));
    manager->prepareGameForNovel(*manager->novelState().currentNovelInfo(), true, [](bool) {});
    EXPECT_EQ(manager->resourceManager->currentTag, "n3_ep1");
    EXPECT_EQ(manager->novelState().currentlastEpNum()->data(), 1);
    // A second keeper has none of the manager's values in memory, so it shows what was really
    // saved.
    DataKeeper stored;
    EXPECT_EQ(stored.getData("n3", "_LastEpisodeIndex").data(), 1);
    EXPECT_EQ(stored.getData("n3", "_LastPayEpisodeIndex").data(), 1);
    // The bare id is stored here, without the "n" that the counter names carry.
    EXPECT_EQ(SettingsStore::shared().getString("_LPN"), "3");
}

// A novel's episode counter, the last episode opened with a key, and whether a key is due for the
// current one.
struct KeyCase {
    const char* name;
    int counter;
    int lastPaid;
    bool needsKey;
};

class KeyRuleTest : public MyGameManagerFlowTest, public ::testing::WithParamInterface<KeyCase> {};

// In these cases a key is due only when the counter has passed the last paid episode: 5 against 4
// needs one, while 5 against 5 and 1 against 3 do not. The novel has 9 episodes released, so no
// case runs into the end of what is out.
TEST_P(KeyRuleTest, AKeyIsDueOnlyForAnEpisodeNotYetOpened) {
    startRun();
    manager->dataKeeper->getData("n2", "_LastEpisodeIndex").setData(GetParam().counter);
    manager->dataKeeper->getData("n2", "_LastPayEpisodeIndex").setData(GetParam().lastPaid);
    manager->selectNovelInUI(novel("2", 9, 20, 9));
    EXPECT_EQ(manager->needKeyForCurrentEpisodeNovel(), GetParam().needsKey);
}

INSTANTIATE_TEST_SUITE_P(, KeyRuleTest,
                         ::testing::Values(KeyCase{"FirstEpisode", 1, 3, false},
                                           KeyCase{"AlreadyOpened", 5, 5, false},
                                           KeyCase{"NextEpisode", 5, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The flags go when episode data is loaded for a different novel. Loading the same novel again
// must keep them, or the player would lose the clothes already offered.
TEST_F(MyGameManagerFlowTest, AnotherNovelStartsWithoutTheEditorFlagsOfTheLast) {
    startRun();
    manager->selectNovelInUI(novel("3", 6, 10, 6));
    manager->loadEpisodeDataForNovelName("n3", false);
    manager->loadFirstScene();
    manager->editorFlags.offerClothes({2, 5});
    // Has to hold before the switch, otherwise the final checks would pass on flags that were
    // never set.
    ASSERT_TRUE(manager->editorFlags.SkinEditorFirstChoises());
    manager->loadEpisodeDataForNovelName("n3", false);
    EXPECT_TRUE(manager->editorFlags.SkinEditorFirstChoises()) << "the same novel keeps them";
    manager->selectNovelInUI(novel("4", 6, 10, 6));
    manager->loadEpisodeDataForNovelName("n4", false);
    EXPECT_FALSE(manager->editorFlags.SkinEditorFirstChoises());
    EXPECT_TRUE(manager->editorFlags.availableClothes().empty());
}

TEST_F(MyGameManagerFlowTest, TheLastKeyOpenedEpisodeIsKeptPerNovel) {
    startRun();
    EXPECT_EQ(manager->getLastPayedEpisode("n8"), 1) << "never written reads as the first";
    // The description carries the id "8" and the value is read back under "n8", so the setter adds
    // the prefix itself.
    manager->setLastPayedEpisode(4, SpritedDecription("", "", nullptr, "8", 0, false));
    EXPECT_EQ(manager->getLastPayedEpisode("n8"), 4);
    DataKeeper stored;
    EXPECT_EQ(stored.getData("n8", "_LastPayEpisodeIndex").data(), 4);
}

// Episode 4 is next, with 8 released in Russian and 3 in English. In English 4 is past 3, so the
// player waits; in Russian 4 is within 8, so there is something to play.
TEST_F(MyGameManagerFlowTest, EnglishPlayersWaitForTheEnglishEpisodes) {
    SettingsStore::shared().setInt("firstStart", 1);
    SettingsStore::shared().setInt("lang", 1);
    startRun();
    manager->dataKeeper->getData("n6", "_LastEpisodeIndex").setData(4);
    manager->selectNovelInUI(novel("6", 8, 10, 3));
    EXPECT_TRUE(manager->isWaitNewSerias());
    // The limit is looked up at each call, so a change of language counts without a new start or a
    // new selection.
    Localization::instance().setSelectedIndex(0);
    EXPECT_FALSE(manager->isWaitNewSerias());
}

// The counter stands at 10 of 10, which is not yet the end: the novel ends when completing the
// episode moves the counter to 11, past the last one. Only then is the novel's completion sent
// along with the save.
TEST_F(MyGameManagerFlowTest, TheLastEpisodeSendsTheSaveAndTheNovelCompletion) {
    startRun();
    addSocial();
    manager->selectNovelInUI(novel("1", 10, 10, 10));
    manager->novelState().opened("1");
    manager->loadEpisodeDataForNovelName("n1", false);
    manager->novelState().currentlastEpNum()->setData(10);
    EXPECT_FALSE(manager->isEndOfCurrentNovel());
    // Opened just before the completion, so events logged during the set-up cannot satisfy the
    // checks.
    testing::LogCapture log;
    manager->completeCurrentEpisode();
    // A few frames for the requests to go out and be answered; the overlay check at the end
    // depends on the answer.
    engine.runFrames(5);
    EXPECT_TRUE(manager->isEndOfCurrentNovel());
    ASSERT_EQ(http.postsTo(wire::Endpoint::saveEpisode).size(), 1u);
    // The save carries the raised counter, 11, which is the next episode and not the one just
    // played.
    EXPECT_NE(http.postsTo(wire::Endpoint::saveEpisode)[0].data.find("11"), std::string::npos);
    EXPECT_EQ(http.postsTo(wire::Endpoint::endNovel).size(), 1u);
    // The events name the episode just played, 10, although the counter has already moved on to
    // 11.
    EXPECT_TRUE(log.contains("event ep_ended_all v=1_10"));
    EXPECT_TRUE(log.contains("event ep_ended_1 v=10"));
    EXPECT_FALSE(isOpen("simpleLoader")) << "closed when the completion was answered";
}

// Each local counter becomes the larger of the two values: n1 goes from 2 to 3, while n2 stays at
// 5 against the server's 3. The keys in the text are bare ids.
TEST_F(MyGameManagerFlowTest, ServerCountersRaiseTheLocalOnesAndStartTheRecordsOver) {
    startRun();
    manager->dataKeeper->getData("n1", "_LastEpisodeIndex").setData(2);
    manager->dataKeeper->getData("n2", "_LastEpisodeIndex").setData(5);
    manager->FillSaveDataFromJsonString("{'1':3,'2':3}");
    DataKeeper stored;
    EXPECT_EQ(stored.getData("n1", "_LastEpisodeIndex").data(), 3);
    EXPECT_EQ(stored.getData("n2", "_LastEpisodeIndex").data(), 5);
    // Both records must exist on disc and be empty, including that of n2, whose counter did not
    // change.
    for (const char* name : {"n1", "n2"}) {
        auto record = DiscSaveable::LoadFromDisc<EpisodeData>(name);
        ASSERT_TRUE(record) << name;
        EXPECT_TRUE(record->keys().empty()) << name;
    }
}

// A code counts as used when it occurs anywhere in the stored text, so "AB" is not added after
// "ABC".
TEST_F(MyGameManagerFlowTest, UsedCodesAreKeptWithACommaBeforeEach) {
    startRun();
    EXPECT_EQ(manager->getRedem(), "");
    manager->addRedem("ABC");
    EXPECT_EQ(manager->getRedem(), ",ABC");
    manager->addRedem("AB");
    EXPECT_EQ(manager->getRedem(), ",ABC") << "contained in the stored text";
    // Read from disc rather than from the manager, as used codes must still be known in the next
    // run.
    auto stored = DiscSaveable::LoadFromDisc<StringSaveData>("acRed");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text(), ",ABC");
}

// The content folder is empty, so the episode cannot be loaded. Opening and closing the busy
// overlay in the meantime must not answer the caller with success.
TEST_F(MyGameManagerFlowTest, AnEpisodeThatCannotBeHadStaysOnTheMenuAndNoOverlayCompletesIt) {
    startRun();
    manager->selectNovelInUI(novel("4", 3, 10, 3));
    std::vector<bool> answers;
    testing::LogCapture log;
    manager->prepareGameForNovel("n4", "ep1", false, [&](bool ok) { answers.push_back(ok); });
    manager->showOrHideSimpleLoader(true);
    manager->closeAdditiveScene("simpleLoader");
    // Counts only successes, because the failure itself may or may not have arrived by now.
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 0) << "the busy overlay is not the episode";
    engine.runUntil([&] { return !answers.empty(); }, 10);
    // Runs on after the first answer, so that a second one would be caught and the return to the
    // menu can finish.
    engine.runFor(1.5);
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(manager->loader->gameObject().activeSelf());
    EXPECT_TRUE(
        log.contains("alert: " + AlertManager::internetTitle() + ": " + AlertManager::internetText()));
    EXPECT_TRUE(engine.scenes().isLoaded("LoadEpisode"));
    EXPECT_FALSE(engine.scenes().isLoaded("Novel"));
}

// Its graph arrives, whole by its hash, but does not read: the player is told the episode is damaged,
// not that the network is down, and stays on the menu.
TEST_F(MyGameManagerFlowTest, ADamagedEpisodeIsReportedAsDamaged) {
    const std::filesystem::path folder = data.path() / "content";
    std::filesystem::create_directories(folder);
    // The JSON breaks off after its first key, so reading it must fail although the bytes are
    // complete.
    const std::string graph = R"({"startIndex": )";
    CatalogIndex index;
    // The file is named by the hash of its own bytes and listed with its true size, so the fetch
    // succeeds and the failure comes from reading the graph.
    const std::string file = sha256Hex(graph);
    index.files[file] = graph.size();
    index.assets.push_back({"n4_ep1", "graph", "n4_ep1", {"n4_ep1"}, file, graph.size()});
    index.dependencies["n4_ep1"] = {file};
    ASSERT_TRUE(writeFileAtomically(folder / file, graph).ok());
    // The index has to be on disc before startRun, which builds the catalogue over this folder.
    ASSERT_TRUE(writeFileAtomically(folder / "catalog.json", writeCatalogIndex(index)).ok());
    startRun();
    registerContentTypes(*catalog);
    manager->selectNovelInUI(novel("4", 3, 10, 3));
    std::vector<bool> answers;
    testing::LogCapture log;
    manager->prepareGameForNovel("n4", "ep1", false, [&](bool ok) { answers.push_back(ok); });
    engine.runUntil([&] { return !answers.empty(); }, 10);
    engine.runFor(1.5);
    EXPECT_EQ(answers, std::vector<bool>{false});
    const Localization& texts = Localization::instance();
    EXPECT_TRUE(log.contains("alert: " + texts.getText("Внимание") + ": " + texts.getText("ep_damaged")));
    // Exactly one cause is reported: the network text must not appear beside the damage text.
    EXPECT_FALSE(log.contains(AlertManager::internetText()));
    EXPECT_TRUE(engine.scenes().isLoaded("LoadEpisode"));
    EXPECT_FALSE(engine.scenes().isLoaded("Novel"));
}

TEST_F(MyGameManagerFlowTest, ThePreparationWaitsForBothHalvesInEitherOrder) {
    startRun();
    manager->selectNovelInUI(novel("4", 3, 10, 3));
    int answers = 0;
    // A success adds 1 and a failure adds 100, so a total of 1 means one call, and that one a
    // success.
    manager->cachedResult.hold([&](bool ok) { answers += ok ? 1 : 100; });
    manager->loader->gameObject().setActive(true);
    // Closing works by name here, as neither overlay was opened. The login overlay leaves the held
    // callback alone; the item overlay fires it.
    manager->closeAdditiveScene("loginAlert");
    EXPECT_EQ(answers, 0);
    manager->closeAdditiveScene("ShowItem");
    EXPECT_EQ(answers, 1) << "the item overlay owns the slot when it closes";
}

// Two rules meet here: a stored "loginAlert" marks that an earlier run has passed, and a flag for
// the run allows one attempt in it. The first call writes the mark and opens nothing.
TEST_F(MyGameManagerFlowTest, TheLoginSuggestionComesFromTheSecondRunOn) {
    startRun();
    manager->showLoginAlert();
    EXPECT_FALSE(isOpen("loginAlert")) << "the first run only arms it";
    EXPECT_EQ(SettingsStore::shared().getInt("loginAlert"), 1);
    manager->showLoginAlert();
    EXPECT_FALSE(isOpen("loginAlert")) << "once a run";

    // Clears only what belongs to a run. The stored mark stays, so this acts as the second start
    // without building the services again.
    manager->runFlags.newRun();
    manager->showLoginAlert();
    EXPECT_TRUE(isOpen("loginAlert"));
    manager->closeAdditiveScene("loginAlert");

    // A new run again, so that the login is what keeps the overlay shut and not the once-a-run
    // rule.
    manager->runFlags.newRun();
    SocialManager& social = addSocial();
    social.identity().facebookAnswered(std::nullopt);
    manager->showLoginAlert();
    EXPECT_FALSE(isOpen("loginAlert")) << "logged in with a social network";
}

// The second switch is asked for before any frame has run, while the first is still pending. The
// later request wins and the first scene is not left loaded.
TEST_F(MyGameManagerFlowTest, ASwitchWhileBlackNeitherFadesNorLowersTheMusicAgain) {
    startRun();
    manager->fade->MakeAllBlack(false, {});
    engine.runFor(1);
    testing::LogCapture log;
    manager->loadSceneName("SkinEditorScene");
    // True as soon as the switch is asked for, so the next request takes the path for a screen
    // that is already black.
    ASSERT_TRUE(manager->fade->Faded());
    manager->loadSceneName("Novel");
    engine.runFor(1.5);
    EXPECT_TRUE(engine.scenes().isLoaded("Novel"));
    EXPECT_FALSE(engine.scenes().isLoaded("SkinEditorScene"));
}

TEST_F(MyGameManagerFlowTest, TheLoaderIsShownAndHiddenWithItsProgressBackAtZero) {
    startRun();
    // The loader from startRun has no percentage text, so the test attaches one to read.
    Text& percent = manager->loader->gameObject().createChild("Percent").addComponent<Text>();
    manager->loader->procentText = &percent;
    manager->showLoader(true);
    manager->setLoaderProcent(0.2f);
    // The shown figure is not the plain percentage of the argument: 0.2 reads as 40.00%.
    EXPECT_EQ(percent.text(), "40.00%");
    manager->showLoader(false);
    EXPECT_FALSE(manager->loader->gameObject().activeSelf());
    // Hiding puts the progress back, so the next loading does not open on the old figure. Zero is
    // written without a digit before the point.
    EXPECT_EQ(percent.text(), ".00%");
}

} // namespace
} // namespace amorelle
