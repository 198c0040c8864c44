/*
 * Assembles a small episode in memory and opens the story scene on it, so that a benchmark starts
 * from a line ready for a tap. The StoryBench constructor works in a fixed order: paths and
 * settings, the catalogue and services, the graph, texts and people in the resource manager, the
 * episode record, and last the scene. From there a benchmark drives the public engine and
 * controller itself, calling settle() to wait for the story. Much of the setup goes through
 * statics such as DataDirectory, Canvas and EpisodeData, so it reaches beyond the object.
 */
#pragma once

// The story scene as the game runs it, for the story benchmarks: the run's services, a data folder of
// its own, a loaded episode held by the resource manager, and the "Novel" scene open and settled.
#include "content/EpisodeLocal.h"
#include "story/HeroPerson.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/DataDirectory.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "scenes/Novel.h"
#include "story/BG_Mover.h"
#include "story/NovelSceneController.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace amorelle::bench {

// A picture of the demo novels, standing on its feet as content pictures do.
inline std::shared_ptr<Sprite> demoPicture(const std::string& path, Vec2 pivot = {0.5f, 0}) {
    auto bytes = readWholeFile(std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels" / path);
    if (!bytes) throw std::runtime_error(bytes.error());
    auto texture = Texture::decode(bytes.value(), path);
    if (!texture) throw std::runtime_error(texture.error());
    const auto& t = texture.value();
    return std::make_shared<Sprite>(t, Rect{0, 0, float(t->width()), float(t->height())}, pivot,
                                    Sprite::defaultPixelsPerUnit, path);
}

class StoryBench {
public:
    // Without pictures the stage has nothing to draw but the bubble; with the demo novels' background,
    // heroine and person it draws what a player sees.
    enum class Pictures { None, Demo };

    // One line node of many lines by person 2, so that every tap shows a new line.
    explicit StoryBench(int lineCount, Pictures pictures = Pictures::None) {
        // The name depends on the process id alone, so two of these alive at once would share the
        // folder and the first destroyed would remove it for both.
        folder =
            std::filesystem::temp_directory_path() / ("amorelle-story-bench-" + std::to_string(getpid()));
        // Nothing is put into this content folder: the episode is handed to the resource manager
        // directly further down.
        std::filesystem::create_directories(folder / "content");
        DataDirectory::setPath(folder / "data");
        // Dropped once the data path has changed, so that a store installed earlier in the process
        // is not carried into this run.
        SettingsStore::installed.reset();
        Log::setEchoToStderr(false);
        Canvas::setScreenSize({828, 1792});
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (folder / "content").string(),
                                                   folder / "cache");
        createStoryServices(engine, *catalog);
        manager = MyGameManager::instance;
        manager->novelState().preparing("n9");
        // The story keeps its read lines under the novel's identifier.
        manager->novelState().opened("9");

        DialogueGraph graph;
        graph.startIndex = 1;
        DialogueInfo node(2, 1);
        // Emptied first so that the node holds exactly lineCount lines, whatever its constructor
        // put there.
        node.replicas.clear();
        std::string table;
        for (int i = 0; i < lineCount; ++i) {
            // The key ties the replica to its row of tab-separated key, Russian and English text:
            // for i = 0 both use "l0", and the English column reads "Line number 0, a little
            // longer than a usual line".
            const std::string key = "l" + std::to_string(i);
            node.replicas.push_back({key, DialogueEmotion::Default});
            table += key + "\tСтрока номер " + std::to_string(i) +
                     ", чуть длиннее обычной реплики\tLine number " + std::to_string(i) +
                     ", a little longer than a usual line\n";
        }
        // The only exit names no node of this graph, so nothing follows the last line.
        node.outNodesids = {-1};
        graph.dialogNodes.push_back(std::move(node));
        ResourceManager& resources = *manager->resourceManager;
        resources.curGraph = std::make_shared<DialogueGraph>(std::move(graph));
        resources.curLocal = std::make_shared<EpisodeLocal>(table);
        auto heroine = std::make_shared<HeroPerson>("Аня", "Anna");
        heroine->personId = 1;
        heroine->clothesDesc.emplace_back("Casual", "", nullptr, "0", 0, false);
        resources.currentHero = heroine;
        // The same object as currentHero, so pictures added below through the local pointer show
        // in both places.
        resources.peoplesDic[1] = heroine;
        auto max = std::make_shared<Person>("Макс", "Max");
        max->personId = 2;
        resources.peoplesDic[2] = max;
        if (pictures == Pictures::Demo) {
            heroine->bodies = {demoPicture("art/heroine/body0.png")};
            // Assigned, not appended, so the pictured outfit replaces the "Casual" entry with a
            // null sprite made above.
            heroine->clothesDesc = {SpritedDecription(
                "Casual", "", demoPicture("art/heroine/clothes0_casual.png"), "0", 0, false)};
            heroine->hairDesc = {
                SpritedDecription("Long", "", demoPicture("art/heroine/hair0_long.png"), "0", 0, false)};
            // Pushed in the order of the numbers in the file names, since the position in the
            // vector is all that tells one face from another.
            for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
                heroine->emotions.push_back(demoPicture(std::string("art/heroine/face0_") + face + ".png"));
            max->sprite = demoPicture("n1/art/persons/mark/figure.png");
            for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
                max->emotions.push_back(demoPicture(std::string("n1/art/persons/mark/face") + face + ".png"));
        }

        auto record = std::make_unique<EpisodeData>("n9");
        record->clearFastData();
        EpisodeData::instance.install(std::move(record));

        registerNovelScene(engine.scenes());
        engine.scenes().loadScene(sceneNames::novel, LoadMode::Single);
        engine.runFrame();
        controller = engine.scenes().activeScene().find("Story")->getComponent<NovelSceneController>();
        if (pictures == Pictures::Demo) {
            // The renderer belongs to the opened scene, so the background can only be set now; it
            // is pivoted at its centre instead of the default feet.
            controller->bgSprite->sprite = demoPicture("n1/backgrounds/cafe.png", {0.5f, 0.5f});
            controller->bgMover->setBGOffset(-0.3f);
        }
        settle();
    }
    ~StoryBench() {
        EpisodeData::instance.reset();
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which would end the
        // program from a destructor.
        std::filesystem::remove_all(folder, ignored);
    }

    void settle() {
        // The ended case matters once a benchmark has tapped through every line: waiting for touch
        // alone could then use up the whole limit.
        engine.runUntil([this] { return controller->ended || controller->CanITouchThis(); }, 5);
    }

    std::filesystem::path folder;
    // Declared before the catalogue, which is built on this engine's main-thread queue and so must
    // be destroyed first.
    Engine engine;
    std::unique_ptr<ContentCatalog> catalog;
    MyGameManager* manager = nullptr;
    NovelSceneController* controller = nullptr;
};

} // namespace amorelle::bench
