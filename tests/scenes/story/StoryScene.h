#pragma once

#include "content/EpisodeLocal.h"
#include "story/HeroPerson.h"
#include "story/Person.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "persistence/EpisodeData.h"
#include "platform/Canvas.h"
#include "platform/ContentCatalog.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/HttpClient.h"
#include "platform/Localization.h"
#include "platform/SettingsStore.h"
#include "scenes/Novel.h"
#include "server/RequestManager.h"
#include "server/SocialManager.h"
#include "story/DialogVariantsUI.h"
#include "story/DialogueGraph.h"
#include "story/Fade.h"
#include "story/NovelSceneController.h"
#include "story/TextDisplay.h"
#include "support/NovelServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace amorelle::testing {

// A game server that is never there: every post is recorded and answered as a network error.
class OfflineHttp final : public HttpClient {
public:
    void post(HttpRequest request, Completion done) override {
        urls.push_back(request.url);
        HttpResponse response;
        response.isNetworkError = true;
        response.errorText = "offline in tests";
        done(std::move(response));
    }
    std::vector<std::string> urls;
};

// The real story scene with the run's services, on the virtual clock, playing a graph and a text table
// the test makes. Nothing is downloaded: the content sits in the resource manager as a loaded
// episode's would.
class StoryScene : public NovelServices<OfflineHttp> {
public:
    // In English.
    StoryScene() : NovelServices(1) {
        heroine = std::make_shared<HeroPerson>("Аня", "Anna");
        heroine->personId = 1;
        heroine->clothesDesc.emplace_back("Casual", "", nullptr, "0", 0, false);
        max = std::make_shared<Person>("Макс", "Max");
        max->personId = 2;
        ResourceManager& resources = *manager->resourceManager;
        resources.currentHero = heroine;
        resources.peoplesDic[1] = heroine;
        resources.peoplesDic[2] = max;
    }

    void useEpisode(DialogueGraph graph, const std::string& table) {
        manager->resourceManager->curGraph = std::make_shared<DialogueGraph>(std::move(graph));
        manager->resourceManager->curLocal = table.empty() ? nullptr : std::make_shared<EpisodeLocal>(table);
    }

    // Opens "Novel" as the game manager does and runs until its first step has settled.
    void open() {
        openFor(1);
        if (controller) settle();
    }

    // Opens "Novel" and runs only so many frames: a test that looks at the stage while it fades in.
    void openFor(int frames) {
        engine.scenes().registerScene(sceneNames::novel, buildNovelScene);
        engine.scenes().loadScene(sceneNames::novel, LoadMode::Single);
        engine.runFrames(frames);
        controller = engine.scenes().activeScene().find("Story")->getComponent<NovelSceneController>();
        ASSERT_NE(controller, nullptr);
    }

    // Frames until the story takes taps again (or the episode is over), at most a few seconds.
    void settle() {
        engine.runUntil([this] { return controller->ended || controller->CanITouchThis(); }, 5);
        engine.runFrames(2);
    }

    void tap() { controller->screen_taped(); }
    // Waits for the options and presses one (-1 the paid option), then lets the answer settle.
    void answer(int option) {
        DialogVariantsUI& options = *bubble().dialogVariantsUI;
        engine.runUntil([&] { return options.gameObject().activeInHierarchy(); }, 3);
        ASSERT_TRUE(options.gameObject().activeInHierarchy()) << "no question is asked";
        options.variantSelected(option);
        settle();
    }
    TextDisplay& bubble() { return *controller->textDisplay; }
    std::string shownLine() { return bubble().nextDisplayString; }
    class fade& screenFade() {
        return *manager->fade;
    }

    NovelSceneController* controller = nullptr;
    std::shared_ptr<HeroPerson> heroine;
    std::shared_ptr<Person> max;
};

// The texts most of the story scene tests play, by key, in Russian and English.
inline const std::string storyTexts =
    "a0\tА ноль\tA zero\n"
    "a1\tА один\tA one\n"
    "a2\tА два\tA two\n"
    "b0\tБэ\tB zero\n"
    "b1\tБэ один\tB one\n"
    "short\tКоротко\tShort\n"
    "long\tЭта реплика намного длиннее той, что была перед ней, и читать её дольше\t"
    "This line is a good deal longer than the one before it and takes longer to read\n"
    "q\tКуда?\tWhere to?\n"
    "q2\tА теперь?\tAnd now?\n"
    "left\tНалево\tLeft\n"
    "right\tНаправо\tRight\n"
    "love\tЛюбовь\tLove\n"
    "night\tНочь\tNight\n"
    "day\tДень\tDay\n";

// A test of the story scene: one scene per case, played with taps.
class StorySceneTest : public ::testing::Test {
protected:
    // Taps and lets the tap settle.
    void tapAndSettle() {
        scene.tap();
        scene.settle();
    }

    StoryScene scene;
};

// Graph building in a line each.
inline DialogueInfo lines(int32_t id, int32_t person, std::vector<std::string> keys, int32_t next) {
    DialogueInfo node(person, id);
    node.replicas.clear();
    for (std::string& key : keys) node.replicas.push_back({std::move(key), DialogueEmotion::Default});
    node.outNodesids = {next};
    return node;
}

// The question "q" at `id` (key "road"), "left" or "right", both going on to `next`.
inline DialogueCaseInfo roadChoice(int32_t id, int32_t next) {
    DialogueCaseInfo choice("road", "q", id);
    choice.caseVariants.resize(2);
    choice.caseVariants[0].text = "left";
    choice.caseVariants[1].text = "right";
    choice.outNodesids = {next, next};
    return choice;
}

// A line node 1 of three lines by Max, then a line node 2 by the narrator, then the end.
inline DialogueGraph threeLinesThenOne() {
    DialogueGraph graph;
    graph.startIndex = 1;
    graph.dialogNodes.push_back(lines(1, 2, {"a0", "a1", "a2"}, 2));
    graph.dialogNodes.push_back(lines(2, -1, {"b0"}, -1));
    return graph;
}

inline DialogueActionInfo action(int32_t id, ActionType type, std::string parameter, int32_t next) {
    DialogueActionInfo node(id);
    node.actionType = type;
    node.StringParametr = std::move(parameter);
    node.outNodesids = {next};
    return node;
}

} // namespace amorelle::testing
