#pragma once

#include "story/HeroPerson.h"
#include "server/wire/WireEndpoints.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/SkinEditor.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/FileIO.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/Localization.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SettingsStore.h"
#include "platform/Sprite.h"
#include "scenes/Novel.h"
#include "scenes/SkinEditorScene.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "story/DialogVariantsUI.h"
#include "support/NovelServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace amorelle::testing {

// A game server that takes every post: each is recorded with its form field and answered "1".
class RecordingHttp final : public HttpClient {
public:
    struct Post {
        std::string url;
        std::string data;
    };
    void post(HttpRequest request, Completion done) override {
        posts.push_back({request.url, request.formField ? request.formField->second : std::string()});
        HttpResponse response;
        response.status = 200;
        response.text = "1";
        done(std::move(response));
    }
    std::vector<Post> postsTo(wire::Endpoint endpoint) const {
        std::vector<Post> found;
        const std::string suffix = "/" + std::string(wire::fileOf(endpoint));
        for (const Post& post : posts)
            if (post.url.ends_with(suffix)) found.push_back(post);
        return found;
    }
    std::vector<Post> posts;
};

// A picture of the demo heroine, standing on her feet as content pictures do.
inline std::shared_ptr<Sprite> heroinePicture(const std::string& file) {
    const auto path = std::filesystem::path(AMORELLE_SOURCE_DIR) / "novels" / "art" / "heroine" / file;
    auto bytes = readWholeFile(path);
    EXPECT_TRUE(bytes.ok()) << path;
    if (!bytes.ok()) return nullptr;
    auto texture = Texture::decode(bytes.value(), file);
    EXPECT_TRUE(texture.ok()) << path;
    if (!texture.ok()) return nullptr;
    const auto& t = texture.value();
    return std::make_shared<Sprite>(t, Rect{0, 0, float(t->width()), float(t->height())}, Vec2{0.5f, 0},
                                    Sprite::defaultPixelsPerUnit, file);
}

// The real editor scene with the run's services, on the virtual clock, for novel n9 whose heroine is
// drawn from the demo art: three bodies; hair 0 free, 1 for 30, 2 for 20; clothes 10 (blocked), 11,
// 12 for 50 (blocked), 15 (blocked), 16 for 40; accessories 0 free, 1 for 25, 2.
class EditorStage : public NovelServices<RecordingHttp> {
public:
    // Whether the player's unlocked content has arrived, as it has once an episode was prepared.
    enum class UnlockedContent { Empty, NotArrived };

    // In Russian.
    explicit EditorStage(UnlockedContent unlocked = UnlockedContent::Empty) : NovelServices(0) {
        if (unlocked == UnlockedContent::Empty) social->fakeContent();

        heroine = std::make_shared<HeroPerson>("Лина", "Lina");
        heroine->personId = 1;
        for (int body = 0; body < 3; ++body) {
            heroine->bodies.push_back(heroinePicture("body" + std::to_string(body) + ".png"));
            for (const char* face : {"0_angry", "1_fear", "2_sad", "3_happy", "4_surprised", "5_thinking"})
                heroine->emotions.push_back(
                    heroinePicture("face" + std::to_string(body) + "_" + face + ".png"));
        }
        auto item = [](const std::string& file, const std::string& id, int price) {
            return SpritedDecription(file, "", heroinePicture(file + ".png"), id, price, false);
        };
        heroine->hairDesc = {item("hair0_long", "0", 0), item("hair1_bob", "1", 30),
                             item("hair2_ponytail", "2", 20)};
        heroine->clothesDesc = {item("clothes0_casual", "10", 0), item("clothes1_sweater_dress", "11", 0),
                                item("clothes3_evening_dress", "12", 50), item("clothes4_raincoat", "15", 0),
                                item("clothes2_summer_dress", "16", 40)};
        heroine->blockedClothes = {"10", "12", "15"};
        heroine->accessDesc = {item("accessory0_glasses", "0", 0), item("accessory1_hairpin", "1", 25),
                               item("accessory2_pendant", "2", 0)};
        manager->resourceManager->currentHero = heroine;
        manager->resourceManager->peoplesDic[1] = heroine;

        registerSkinEditorScene(engine.scenes());
        // The story itself is not under test: an empty scene of its name shows where the editor went.
        engine.scenes().registerScene("Novel", [](Scene&) {});
    }

    // Opens the editor as the game manager does and lets its controls come in.
    void open() {
        engine.scenes().loadScene(sceneNames::skinEditor, LoadMode::Single);
        engine.runFrame();
        GameObject* object = engine.scenes().activeScene().find("Editor");
        ASSERT_NE(object, nullptr);
        editor = object->getComponent<SkinEditor>();
        ASSERT_NE(editor, nullptr);
        engine.runFor(1);
    }

    // Frames until the heroine's bubble has arrived and her answers are on offer.
    void waitForQuestion() {
        engine.runUntil([this] { return choices().activeInHierarchy(); }, 3);
        engine.runFor(0.2);
    }
    GameObject& choices() { return *engine.scenes().activeScene().find("Canvas/Choices"); }
    DialogVariantsUI& answers() { return *choices().getComponent<DialogVariantsUI>(); }
    std::string activeSceneName() { return engine.scenes().activeScene().name(); }

    SkinEditor* editor = nullptr;
    std::shared_ptr<HeroPerson> heroine;
};

} // namespace amorelle::testing
