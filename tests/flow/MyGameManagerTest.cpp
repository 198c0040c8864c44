#include "flow/MyGameManager.h"

#include "persistence/EpisodeData.h"
#include "platform/ContentCatalog.h"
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

namespace amorelle {
namespace {

class MyGameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        SettingsStore::reopenShared();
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

    bool isOpen(const std::string& name) const {
        const auto& open = manager->sceneManager->addedScenes;
        return std::find(open.begin(), open.end(), name) != open.end();
    }

    testing::TempDataDir data;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
};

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
    EXPECT_EQ(settings.getInt("lang", -1), Localization::instance().selectedIndex());
}

TEST_F(MyGameManagerTest, TheItemOverlayCallsBackWhenItIsClosed) {
    int calls = 0;
    manager->showUseGetItem(true, "letter", [&](bool done) { calls += done ? 1 : 100; });
    EXPECT_TRUE(manager->isUseItem);
    EXPECT_TRUE(isOpen("ShowItem"));
    EXPECT_EQ(calls, 0);
    manager->closeAdditiveScene("ShowItem");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(manager->cachedResult);
    manager->closeAdditiveScene("simpleLoader");
    EXPECT_EQ(calls, 1) << "fired once";
}

TEST_F(MyGameManagerTest, CompletingAnEpisodeCountsItAndClearsTheResumePoint) {
    manager->loadEpisodeDataForNovelName("n4", false);
    ASSERT_NE(EpisodeData::instance, nullptr);
    EXPECT_EQ(manager->currentlastEpNum->data(), 1) << "a fresh novel starts at episode 1";
    EpisodeData::instance->updateLastNodeIndex(12);
    EpisodeData::instance->updateLastBackground("cafe");
    manager->completeCurrentEpisode();
    EXPECT_EQ(manager->currentlastEpNum->data(), 2);
    EXPECT_EQ(EpisodeData::instance->getLastNodeIndex(), -1);
    EXPECT_EQ(EpisodeData::instance->getLastBG(), "");
    EXPECT_FALSE(isOpen("simpleLoader")) << "closed again with no server to wait for";

    // What was saved comes back in the next run.
    DataKeeper fresh;
    EXPECT_EQ(fresh.getData("n4", "_LastEpisodeIndex").data(), 2);
}

TEST_F(MyGameManagerTest, PreparingFromResourcesStartsOverAndAnswersAtOnce) {
    manager->loadEpisodeDataForNovelName("n5", false);
    EpisodeData::instance->setValueForKey("love", 3);
    EpisodeData::instance->saveToDisc();
    bool answered = false;
    manager->prepareGameForNovel(
        "n5", "ep2", false, [&](bool ok) { answered = ok; }, true);
    EXPECT_TRUE(answered);
    EXPECT_EQ(EpisodeData::instance->getValueForKey("love"), 0);
    EXPECT_EQ(manager->currentNovelName, "n5");
}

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

} // namespace
} // namespace amorelle
