#pragma once

#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "scenes/Novel.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "support/TempDataDir.h"

#include <filesystem>
#include <memory>

namespace amorelle::testing {

// The run's services for novel n9 on the virtual clock, past the first start, in the given language,
// with a fresh progress record, and the game server behind Http: what the story's and the editor's
// stages build on. Nothing is downloaded; the stage puts the episode's content in the resource manager.
template <typename Http> class NovelServices {
public:
    static constexpr const char* novel = "n9";

    explicit NovelServices(int language) {
        Canvas::setScreenSize({828, 1792});
        std::filesystem::create_directories(data.path() / "content");
        catalog = std::make_unique<ContentCatalog>(engine.mainThread(), (data.path() / "content").string(),
                                                   data.path() / "cache");
        services = &createStoryServices(engine, *catalog);
        services->addComponent<RequestManager>(http, ServerSettings{"http://127.0.0.1:9/", ""});
        social = &services->addComponent<SocialManager>();
        manager = services->getComponent<MyGameManager>();
        manager->socialManager = social;
        manager->novelState().opened("9");
        manager->novelState().preparing(novel);
        engine.runFrame();
        // Whatever the machine's language: the first start has just picked the device's.
        Localization::instance().setSelectedIndex(language);

        auto record = std::make_unique<EpisodeData>(novel);
        record->clearFastData();
        EpisodeData::instance.install(std::move(record));
        manager->novelState().progressInstalled(EpisodeData::instance.get());
        manager->resourceManager->loadedNovelName = novel;
    }
    ~NovelServices() { EpisodeData::instance.reset(); }
    NovelServices(const NovelServices&) = delete;
    NovelServices& operator=(const NovelServices&) = delete;

    EpisodeData& progress() { return *EpisodeData::instance; }

    TempDataDir data;
    Engine engine;
    Http http;
    std::unique_ptr<ContentCatalog> catalog;
    GameObject* services = nullptr;
    MyGameManager* manager = nullptr;
    SocialManager* social = nullptr;
};

} // namespace amorelle::testing
