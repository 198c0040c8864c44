#pragma once

// The story scene as the game runs it, for the story benchmarks: the run's services, a data folder of
// its own, a loaded episode held by the resource manager, and the "Novel" scene open and settled.
#include "content/EpisodeLocal.h"
#include "content/HeroPerson.h"
#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/DataDirectory.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "scenes/Novel.h"
#include "story/NovelSceneController.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace amorelle::bench {

class StoryBench {
public:
    // One line node of many lines by person 2, so that every tap shows a new line.
    explicit StoryBench(int lineCount) {
        folder =
            std::filesystem::temp_directory_path() / ("amorelle-story-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "content");
        DataDirectory::setPath(folder / "data");
        SettingsStore::reopenShared();
        Log::setEchoToStderr(false);
        Canvas::setScreenSize({828, 1792});
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (folder / "content").string(),
                                                   folder / "cache");
        createStoryServices(engine, *catalog);
        manager = MyGameManager::instance;
        manager->currentNovelName = "n9";

        DialogueGraph graph;
        graph.startIndex = 1;
        DialogueInfo node(2, 1);
        node.replicas.clear();
        std::string table;
        for (int i = 0; i < lineCount; ++i) {
            const std::string key = "l" + std::to_string(i);
            node.replicas.push_back({key, DialogueEmotion::Default});
            table += key + "\tСтрока номер " + std::to_string(i) +
                     ", чуть длиннее обычной реплики\tLine number " + std::to_string(i) +
                     ", a little longer than a usual line\n";
        }
        node.outNodesids = {-1};
        graph.dialogNodes.push_back(std::move(node));
        ResourceManager& resources = *manager->resourceManager;
        resources.curGraph = std::make_shared<DialogueGraph>(std::move(graph));
        resources.curLocal = std::make_shared<EpisodeLocal>(table);
        auto heroine = std::make_shared<HeroPerson>("Аня", "Anna");
        heroine->personId = 1;
        heroine->clothesDesc.emplace_back("Casual", "", nullptr, "0", 0, false);
        resources.currentHero = heroine;
        resources.peoplesDic[1] = heroine;
        auto max = std::make_shared<Person>("Макс", "Max");
        max->personId = 2;
        resources.peoplesDic[2] = max;

        auto record = std::make_unique<EpisodeData>("n9");
        record->clearFastData();
        EpisodeData::instance = std::move(record);

        registerNovelScene(engine.scenes());
        engine.scenes().loadScene(std::string(novelSceneName), LoadMode::Single);
        engine.runFrame();
        controller = engine.scenes().activeScene().find("Story")->getComponent<NovelSceneController>();
        settle();
    }
    ~StoryBench() {
        EpisodeData::instance.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void settle() {
        engine.runUntil([this] { return controller->ended || controller->CanITouchThis(); }, 5);
    }

    std::filesystem::path folder;
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
    NovelSceneController* controller = nullptr;
};

} // namespace amorelle::bench
