/*
 * Lets the story run against the game through four narrow interfaces: control of the scenes,
 * content, crystals and the episode record. The first three adapters forward to the game manager
 * and its account and resource managers, looking those up at each call, so nothing is cached and a
 * missing one gives a neutral answer. One GameStoryServices component on the game manager's object
 * owns the adapters, and of hands out plain pointers to them.
 */
#include "flow/GameStoryServices.h"

#include "server/ContentType.h"
#include "flow/AlertManager.h"
#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "server/SocialManager.h"
#include "story/AudioManager.h"
#include "story/HeroPerson.h"

#include <string>
#include <utility>

namespace amorelle {

class GameStoryServices::Host final : public StoryHost {
public:
    explicit Host(MyGameManager& manager) : manager_(manager) {}

    class fade* screenFade() override {
        return manager_.fade;
    }
    void prepareEpisode(const std::string& novelName, const std::string& episodeName,
                        std::function<void(bool)> done) override {
        manager_.prepareGameForNovel(novelName, episodeName, false, std::move(done), true);
    }
    void leaveToMenu() override { manager_.loadMainMenu(); }
    // The episode is completed before the end scene is loaded, because that scene's panel reads
    // the novel's episode counter as it starts.
    void finishEpisode() override {
        manager_.completeCurrentEpisode();
        manager_.loadEndedScene();
    }
    void openClothesEditor(std::vector<int32_t> clothes) override {
        // Must come before the scene is loaded: it sets the clothes the editor offers and clears
        // the completed flag. clothesEditorDone then answers false until the editor reports that
        // it finished.
        manager_.editorFlags.askForClothesChange(std::move(clothes));
        manager_.loadEditorScene();
    }
    bool clothesEditorDone() const override { return manager_.editorFlags.SkinEditorCpmpleted(); }
    void topBarButton(int code) override { manager_.topMenuButtonTaped(code); }
    void showItem(bool use, const std::string& itemId, std::function<void(bool)> done) override {
        manager_.showUseGetItem(use, itemId, std::move(done));
    }
    bool showVideoAd(std::function<void(bool)> done) override {
        // False means that no advertisement was requested and done will not be called, so the
        // caller has to go on by itself.
        if (!manager_.socialManager) return false;
        manager_.socialManager->showVideoIntersitial(std::move(done));
        return true;
    }
    bool reportProblem(int32_t node, int32_t line) override {
        SocialManager* social = manager_.socialManager;
        if (!social) return false;
        const NovelState& novel = manager_.novelState();
        // A novel without a counter yet is reported as episode 1.
        const int episode = novel.currentlastEpNum() ? novel.currentlastEpNum()->data() : 1;
        social->postReport(novel.currentNovelId(), std::to_string(episode), std::to_string(node),
                           std::to_string(line), [](bool) {});
        // True says the report was handed to the account manager, not that it arrived: the empty
        // callback drops the result.
        return true;
    }
    void showInternetAlert() override {
        if (AlertManager::instance) AlertManager::instance->showInternetAlert();
    }

private:
    MyGameManager& manager_;
};

class GameStoryServices::Content final : public StoryContent {
public:
    explicit Content(MyGameManager& manager) : manager_(manager) {}

    std::shared_ptr<DialogueGraph> graph() const override {
        return resources() ? resources()->curGraph : nullptr;
    }
    std::shared_ptr<HeroPerson> heroine() const override {
        return resources() ? resources()->currentHero : nullptr;
    }
    std::shared_ptr<Person> person(int32_t id) const override {
        return resources() ? resources()->getPersonForId(id) : nullptr;
    }
    // Before the episode's table is there the key itself is returned, so the story shows
    // something, and the log tells why.
    std::string text(const std::string& key) const override {
        if (resources() && resources()->curLocal) return resources()->curLocal->getTextForKey(key);
        Log::warning("MyGameManager.instance.resourceManager.curLocal == null");
        return key;
    }
    void background(const std::string& name, std::function<void(std::shared_ptr<Sprite>)> done) override {
        if (!resources()) {
            // Answered at once with no sprite, so a caller waiting for done is not left hanging.
            done(nullptr);
            return;
        }
        resources()->getBackGroundForName(name, std::move(done));
    }

private:
    ResourceManager* resources() const { return manager_.resourceManager.get(); }
    MyGameManager& manager_;
};

class GameStoryServices::Wallet final : public StoryWallet {
public:
    explicit Wallet(MyGameManager& manager) : manager_(manager) {}

    int32_t balance() const override {
        return manager_.socialManager ? manager_.socialManager->coinsCount() : 0;
    }
    bool needsPayment(const std::string& questionKey) const override {
        const SocialManager* social = manager_.socialManager;
        // Without an account nothing asks for payment, which fits the balance of 0 reported above:
        // the story can still be played.
        return social && social->isNeedPayFor(questionKey, ContentType::DialogType);
    }
    void pay(const std::string& questionKey, int32_t price) override {
        SocialManager* social = manager_.socialManager;
        if (!social) return;
        // Takes the price off first and then records the question as unlocked under the current
        // novel: 30 crystals and a price of 12 leave 18. The price is not compared with the
        // balance here, so that belongs before the call. The unlock's answer is ignored.
        social->setCoinsCount(social->coinsCount() - price);
        social->ulockContent(manager_.novelState().currentNovelId(), questionKey, std::to_string(price),
                             ContentType::DialogType, [](ServerAnswer) {});
    }
    void tooFew(int32_t) override { manager_.notEnoughCrystals(); }
    Signal<>* balanceChanged() override {
        // The signal belongs to the account manager, so callers must allow for null and must not
        // keep the pointer beyond that manager's life.
        return manager_.socialManager ? &manager_.socialManager->CoinsUpdated : nullptr;
    }

private:
    MyGameManager& manager_;
};

// The record the game installed for the episode it prepared.
class GameStoryServices::Progress final : public StoryProgress {
public:
    // Fetched at every call, since preparing another episode may install another record; the
    // pointer carries no ownership.
    EpisodeData* record() override { return EpisodeData::instance.get(); }
};

// The adapters hold references to the manager, so it must outlive this component, which of places
// on the manager's own object.
GameStoryServices::GameStoryServices(MyGameManager& manager)
    : host_(std::make_unique<Host>(manager)), content_(std::make_unique<Content>(manager)),
      wallet_(std::make_unique<Wallet>(manager)), progress_(std::make_unique<Progress>()) {}

// Defined here, where the nested classes are complete, as unique_ptr needs in order to delete
// them.
GameStoryServices::~GameStoryServices() = default;

StoryServices GameStoryServices::of(MyGameManager& manager) {
    GameObject& owner = manager.gameObject();
    GameStoryServices* services = owner.getComponent<GameStoryServices>();
    // Added on the first call only. Later calls find the same component, so the pointers given out
    // before stay the ones in use.
    if (!services) services = &owner.addComponent<GameStoryServices>(manager);
    return services->services();
}

// The result owns nothing and is valid as long as this component lives. The audio entry is null if
// the object has no audio manager at the time of the call.
StoryServices GameStoryServices::services() {
    // The run's audio manager lives on the game manager's object, beside these services.
    return {host_.get(), content_.get(), wallet_.get(), progress_.get(),
            gameObject().getComponent<AudioManager>()};
}

} // namespace amorelle
