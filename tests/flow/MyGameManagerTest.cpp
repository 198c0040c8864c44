/*
 * Runs the game manager with its story services over a temporary data folder and checks what its
 * calls leave behind: open overlays, loaded scenes, episode counters and the episode record. SetUp
 * brings the manager through its start-up, then a test makes its requests and moves the engine's
 * clock on as far as the effect needs. Saved state is checked by reading it back through a new
 * DataKeeper or after dropping the record in memory. The manager and the episode record are
 * reached through statics, so the record is cleared after each test.
 */
#include "flow/MyGameManager.h"

#include "persistence/DataKeeper.h"
#include "persistence/EpisodeData.h"
#include "platform/ContentCatalog.h"
#include "platform/DurableWriter.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "scenes/Novel.h"
#include "story/Fade.h"
#include "support/LogCapture.h"
#include "support/TempDataDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace amorelle {
namespace {

// The start-up is over before a test body begins, so settings written in a body come too late to
// influence it.
class MyGameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        createStoryServices(engine, *catalog);
        manager = MyGameManager::instance;
        ASSERT_NE(manager, nullptr);
        for (const char* name :
             {"ShowItem", "EpisodeEnded", "simpleLoader", "LoadEpisode", "SkinEditorScene"})
            engine.scenes().registerScene(name, [](Scene&) {});
        engine.runFrame();
    }
    void TearDown() override { EpisodeData::instance.reset(); }

    // The manager's list changes as soon as an overlay is asked for or closed, so this can be
    // checked without running a frame.
    bool isOpen(const std::string& name) const {
        const auto& open = manager->sceneManager->addedScenes;
        return std::find(open.begin(), open.end(), name) != open.end();
    }

    // Declared first, so the folder is destroyed after the members below that use paths in it.
    testing::TempDataDir data;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
};

// The first manager keeps the static instance. The newcomer takes its whole object with it, which
// shows once a frame has run.
TEST_F(MyGameManagerTest, ASecondManagerRemovesItself) {
    GameObject& copy = engine.scenes().activeScene().createObject("AnotherManager");
    copy.addComponent<MyGameManager>(*catalog);
    engine.runFrame();
    EXPECT_EQ(MyGameManager::instance, manager);
    EXPECT_EQ(engine.scenes().activeScene().find("AnotherManager"), nullptr);
}

TEST_F(MyGameManagerTest, FirstStartStoresTheDefaultsAndTheLanguage) {
    SettingsStore& settings = SettingsStore::shared();
    EXPECT_EQ(settings.getInt("firstStart"), 1);
    EXPECT_EQ(settings.getInt("sound"), 1);
    EXPECT_EQ(settings.getInt("FX"), 1);
    // The fallback of -1 makes a missing entry fail, since index 0 is a valid language.
    EXPECT_EQ(settings.getInt("lang", -1), Localization::instance().selectedIndex());
}

TEST_F(MyGameManagerTest, TheItemOverlayCallsBackWhenItIsClosed) {
    int calls = 0;
    // A success adds 1 and a failure 100, so a total of 1 means exactly one successful call.
    manager->showUseGetItem(true, "letter", [&](bool done) { calls += done ? 1 : 100; });
    EXPECT_TRUE(manager->itemOffer.isUseItem());
    EXPECT_TRUE(isOpen("ShowItem"));
    EXPECT_EQ(calls, 0);
    manager->closeAdditiveScene("ShowItem");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager->cachedResult.waiting());
    // The slot is already empty, so closing another overlay must find nothing left to call.
    manager->closeAdditiveScene("simpleLoader");
    EXPECT_EQ(calls, 1) << "fired once";
}

// Completing does two things to the novel: the counter goes from 1 to 2, and the resume point is
// emptied so that the next episode starts at its beginning.
TEST_F(MyGameManagerTest, CompletingAnEpisodeCountsItAndClearsTheResumePoint) {
    manager->loadEpisodeDataForNovelName("n4", false);
    ASSERT_NE(EpisodeData::instance, nullptr);
    EXPECT_EQ(manager->novelState().currentlastEpNum()->data(), 1) << "a fresh novel starts at episode 1";
    // A resume point must exist first, or the checks for an empty one would prove nothing. Node
    // index -1 means there is none.
    EpisodeData::instance->updateLastNodeIndex(12);
    EpisodeData::instance->updateLastBackground("cafe");
    manager->completeCurrentEpisode();
    EXPECT_EQ(manager->novelState().currentlastEpNum()->data(), 2);
    EXPECT_EQ(EpisodeData::instance->getLastNodeIndex(), -1);
    EXPECT_EQ(EpisodeData::instance->getLastBG(), "");
    EXPECT_FALSE(isOpen("simpleLoader")) << "closed again with no server to wait for";

    // What was saved comes back in the next run.
    DataKeeper fresh;
    EXPECT_EQ(fresh.getData("n4", "_LastEpisodeIndex").data(), 2);
}

// A novel played to episode 3, node 12 in the cafe with a choice made, then started over one way or
// another. The fresh record must be fresh on disc too, so the next Continue does not resume the old
// stretch without its choices; only the Restart puts the counters back.
struct StartOverCase {
    const char* name;
    bool restart;
    // Null leaves the saved file as it is; any other text replaces it, and an empty text leaves a
    // file of no bytes.
    const char* recordBytes;
    // What both counters must read afterwards: 1 when they are reset, 3 when they are kept.
    int32_t episodeAfter;
};

class StartOver : public MyGameManagerTest, public ::testing::WithParamInterface<StartOverCase> {};

TEST_P(StartOver, LeavesNoOldResumePointAndKeepsCountersItDoesNotReset) {
    manager->loadEpisodeDataForNovelName("n4", false);
    EpisodeData::instance->setValueForKey("love", 3);
    EpisodeData::instance->updateLastNodeIndex(12);
    EpisodeData::instance->updateLastNode_count(2);
    EpisodeData::instance->updateLastBackground("cafe");
    EpisodeData::instance->updateLastBGMusic("theme");
    EpisodeData::instance->updateLastClothes("1,2");
    // Saved directly, because no episode is completed here that would store them.
    for (const char* group : {"_LastEpisodeIndex", "_LastPayEpisodeIndex"}) {
        IntSaveData& counter = manager->dataKeeper->getData("n4", group);
        counter.setData(3);
        counter.markDirty();
        counter.saveToDisc();
    }
    if (GetParam().recordBytes) {
        // The damage is to the file on disc, so what the game saved lands first.
        DurableWriter::shared().flush();
        // The stream closes at the end of this block, so the bytes are in the file before the load
        // below reads it.
        std::ofstream damaged(data.path() / "n4.dat", std::ios::binary | std::ios::trunc);
        damaged << GetParam().recordBytes;
    }

    // Only the first case asks for a restart. In the other two the record cannot be read, and the
    // load itself has to begin a fresh one.
    manager->loadEpisodeDataForNovelName("n4", GetParam().restart);
    EXPECT_EQ(EpisodeData::instance->getLastNodeIndex(), -1);

    // The next run, from the files alone.
    EpisodeData::instance.reset();
    // Loaded without a restart, so anything left of the old stretch on disc would come back here.
    manager->loadEpisodeDataForNovelName("n4", false);
    const EpisodeData& next = *EpisodeData::instance;
    EXPECT_EQ(next.getLastNodeIndex(), -1) << "resumes at the old node";
    EXPECT_EQ(next.getLastNodeCounter(), 0);
    EXPECT_EQ(next.getLastBG(), "");
    EXPECT_EQ(next.getLastBGMusic(), "");
    EXPECT_EQ(next.getLastClothes(), "");
    // A choice that was never made reads as 0, so the 3 set above must be gone.
    EXPECT_EQ(next.getValueForKey("love"), 0);
    DataKeeper stored;
    EXPECT_EQ(stored.getData("n4", "_LastEpisodeIndex").data(), GetParam().episodeAfter);
    EXPECT_EQ(stored.getData("n4", "_LastPayEpisodeIndex").data(), GetParam().episodeAfter);
}

INSTANTIATE_TEST_SUITE_P(Ways, StartOver,
                         ::testing::Values(StartOverCase{"Restart", true, nullptr, 1},
                                           StartOverCase{"DamagedRecord", false, "not a record", 3},
                                           StartOverCase{"EmptyRecord", false, "", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// The last argument selects the built-in resources. No frame runs between the call and the checks,
// so the answer must come within the call, and the record starts over although no restart is asked
// for.
TEST_F(MyGameManagerTest, PreparingFromResourcesStartsOverAndAnswersAtOnce) {
    manager->loadEpisodeDataForNovelName("n5", false);
    EpisodeData::instance->setValueForKey("love", 3);
    // Saved first, so the old value could come back from disc if the preparation merely loaded the
    // record.
    EpisodeData::instance->saveToDisc();
    bool answered = false;
    manager->prepareGameForNovel(
        "n5", "ep2", false, [&](bool ok) { answered = ok; }, true);
    EXPECT_TRUE(answered);
    EXPECT_EQ(EpisodeData::instance->getValueForKey("love"), 0);
    EXPECT_EQ(manager->novelState().currentNovelName(), "n5");
}

// The run starts black, so the first switch needs only a frame. Once the screen is clear, the same
// kind of request has to wait until the fade is done.
TEST_F(MyGameManagerTest, SwitchingWhileBlackLoadsAtOnceAndWhileClearFadesFirst) {
    ASSERT_TRUE(manager->fade->Faded());
    manager->loadSceneName("SkinEditorScene");
    engine.runFrame();
    EXPECT_TRUE(engine.scenes().isLoaded("SkinEditorScene"));

    manager->fade->MakeAllBlack(false, {});
    engine.runFor(1);
    ASSERT_FALSE(manager->fade->Faded());
    manager->loadMainMenu();
    engine.runFrame();
    EXPECT_FALSE(engine.scenes().isLoaded("LoadEpisode")) << "waits for black";
    engine.runFor(1);
    EXPECT_TRUE(engine.scenes().isLoaded("LoadEpisode"));
}

TEST_F(MyGameManagerTest, SwitchingWhileTheSceneStillClearsGoesBackToBlackFirst) {
    // Far enough into the fade-in that the scene takes taps: a tap may ask for the next scene.
    manager->fade->MakeAllBlack(false, {});
    // This moment lies in a narrow window: the fade is still clearing but no longer holds back
    // presses. The two assertions below confirm it, so a change in the fade's timing stops the
    // test here.
    engine.runFor(0.3);
    ASSERT_TRUE(manager->fade->clearing());
    ASSERT_FALSE(manager->fade->holdsPresses());
    manager->loadSceneName("SkinEditorScene");
    engine.runFrame();
    EXPECT_FALSE(engine.scenes().isLoaded("SkinEditorScene")) << "no cut from a half-clear screen";
    // Presses are held again during the way back to black, so a second tap cannot reach the old
    // scene.
    EXPECT_TRUE(manager->fade->holdsPresses());
    engine.runFor(1);
    EXPECT_TRUE(engine.scenes().isLoaded("SkinEditorScene"));
}

} // namespace
} // namespace amorelle
