/*
 * Runs the game's session from one object that outlives the scenes: it installs a novel's
 * progress, fetches its episode, switches scenes and opens overlays. A preparation puts the
 * progress in place first, then waits for two independent answers, the paid content and the
 * episode's resources, and calls back when both are in. Scene switches go through black when there
 * is a fade. awake() has to come before the other work, because it makes the scene manager,
 * resource manager and data keeper that the rest uses unchecked. Episode preparations and the item
 * overlay share one slot for their callbacks.
 */
#include "flow/MyGameManager.h"
#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"

#include "flow/AlertManager.h"
#include "flow/LoaderUI.h"
#include "flow/SceneNames.h"
#include "persistence/EpisodeData.h"
#include "persistence/SavedEpisodes.h"
#include "platform/DeviceServices.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/SettingsStore.h"
#include "server/SocialManager.h"
#include "story/AudioManager.h"
#include "story/Fade.h"
#include "story/StageOnPath.h"

#include <utility>

namespace amorelle {

namespace {
// Each novel has a counter in this group, holding the last episode paid for;
// needKeyForCurrentEpisodeNovel() compares it with the episode counter.
constexpr const char* payEpisodeGroup = "_LastPayEpisodeIndex";
constexpr const char* redemptionRecord = "acRed";
} // namespace

// Looked up afresh on each call and null without a manager, so callbacks can use it without
// holding a pointer to the manager or its audio.
AudioManager* MyGameManager::audio() {
    return instance ? instance->gameObject().getComponent<AudioManager>() : nullptr;
}

void MyGameManager::awake() {
    if (!instance.attach(*this)) {
        // The scene that made the manager was entered again: the first one stays the only one.
        gameObject().destroy();
        // Leaves before any set-up, so the duplicate does not replace the language, the audio
        // callbacks or the screen setting made by the first manager.
        return;
    }
    sceneManager = std::make_unique<MySceneManager>(engine().scenes());
    resourceManager = std::make_unique<ResourceManager>(catalog_);
    // The story plays an episode's music and effects by name from the audio manager's clips.
    resourceManager->audioClipAdded = [](const std::string& name, std::shared_ptr<AudioClip> clip) {
        if (AudioManager* audio = MyGameManager::audio()) audio->addClipForName(name, std::move(clip));
    };
    resourceManager->audioClipsCleared = [] {
        if (AudioManager* audio = MyGameManager::audio()) audio->clearAll();
    };
    // The story opens at the resume point, on its background or the one the actions before the first
    // line put up; the progress record is in place before the episode loads.
    resourceManager->openingBackground = [](DialogueGraph& graph) {
        // Without a record the graph is asked with node -1 and an empty background name.
        const EpisodeData* record = EpisodeData::instance.get();
        return backgroundAtFirstLine(graph, record ? record->getLastNodeIndex() : -1,
                                     record ? record->getLastBG() : "");
    };
    dataKeeper = std::make_unique<DataKeeper>();
    fade = gameObject().getComponent<class fade>();
    DeviceServices::current().setKeepScreenAwake(true);
    selectLanguage();
    // Only a root object outside the persistent scene is moved there; a child is left under its
    // parent.
    if (!gameObject().parent() && gameObject().scene().kind() != Scene::Kind::Persistent)
        gameObject().dontDestroyOnLoad();
}

void MyGameManager::onDestroy() {
    instance.detach(*this);
}

void MyGameManager::onApplicationFocus(bool focused) {
    if (focused && socialManager) socialManager->chekFreeKey();
}

void MyGameManager::showLoader(bool show) {
    if (!loader) return;
    loader->gameObject().setActive(show);
    // Reset on hiding as well as on showing, so the next load does not open on the last one's
    // percentage.
    loader->setProcent(0);
}

void MyGameManager::setLoaderProcent(float procent) {
    if (loader) loader->setProcent(procent);
}

void MyGameManager::updateStatusForMusicVibro() {
    if (AudioManager* audio = MyGameManager::audio()) audio->updateStatus(true);
}

void MyGameManager::FillSaveDataFromJsonString(const std::string& saveText) {
    amorelle::FillSaveDataFromJsonString(*dataKeeper, saveText);
}

// Reads the record from disc on the first call and keeps it. When none is stored an empty one is
// made, so addRedem() can use the record without a check once it has called this.
std::string MyGameManager::getRedem() {
    if (!activatedRedemption_) {
        activatedRedemption_ = DiscSaveable::LoadFromDisc<StringSaveData>(redemptionRecord);
        if (!activatedRedemption_) activatedRedemption_.emplace(redemptionRecord);
        activatedRedemption_->loadedPath = redemptionRecord;
    }
    return activatedRedemption_->text();
}

void MyGameManager::addRedem(const std::string& code) {
    const std::string used = getRedem();
    if (used.find(code) != std::string::npos) return;
    // Codes are joined with a leading comma: from an empty text, A gives ",A" and then B gives
    // ",A,B".
    activatedRedemption_->setData(used + "," + code);
    activatedRedemption_->saveToDisc();
}

// A first start switches sound, vibration and effects on and picks the language from the device;
// later starts only read the stored language. The "firstStart" mark is written together with those
// defaults, so they do not overwrite the player's choices next time.
void MyGameManager::selectLanguage() {
    SettingsStore& settings = SettingsStore::shared();
    Localization& localization = Localization::instance();
    if (settings.getInt("firstStart") == 1) {
        localization.setSelectedIndex(settings.getInt("lang", 0));
        return;
    }
    for (const char* key : {"firstStart", "sound", "vibro", "FX"}) settings.setInt(key, 1);
    // Device index 0 stays 0 and every other index becomes 1, so a device index of 3 selects
    // language 1.
    const int language = localization.deviceLanguageIndex() == 0 ? 0 : 1;
    localization.setSelectedIndex(language);
    settings.setInt("lang", language);
    settings.save();
}

IntSaveData& MyGameManager::episodeCounter() {
    return novelState_.episodeCounter(*dataKeeper);
}

void MyGameManager::prepareGameForNovel(const std::string& novelName, const std::string& episodeName,
                                        bool restart, std::function<void(bool)> callback,
                                        bool fromResourses) {
    // Content from the resources needs no download: the progress is started over whatever the
    // restart argument says, and the callback is answered before this method returns, without the
    // loader.
    if (fromResourses) {
        if (socialManager) socialManager->fakeContent();
        loadEpisodeDataForNovelName(novelName, true);
        callback(true);
        return;
    }
    // The progress goes first because it sets the current novel name that the next line reads.
    loadEpisodeDataForNovelName(novelName, restart);
    prepareResourcesFor(novelState_.currentNovelName(), episodeName, std::move(callback));
}

void MyGameManager::prepareGameForNovel(const SpritedDecription& novel, bool restart,
                                        std::function<void(bool)> callback) {
    // The identifier is stored bare, while records and counters use it with an "n" in front: novel
    // 12 is remembered as "12" and prepared as "n12". getLastPlayedNovel() reads this setting back
    // and adds the prefix itself.
    novelState_.opened(novel.Id());
    SettingsStore& settings = SettingsStore::shared();
    settings.setString("_LPN", novel.Id());
    settings.save();
    prepareGameForNovel("n" + novel.Id(), restart, std::move(callback));
}

void MyGameManager::prepareGameForNovel(const std::string& novelName, bool restart,
                                        std::function<void(bool)> callback) {
    // Must come before the episode name is built: a restart puts the counter back to 1, so the
    // name is "ep1", while a continued novel with counter 3 gives "ep3".
    loadEpisodeDataForNovelName(novelName, restart);
    prepareResourcesFor(novelState_.currentNovelName(), "ep" + std::to_string(episodeCounter().data()),
                        std::move(callback));
}

void MyGameManager::prepareNovelListResources(std::function<void(bool)> callback, Loader loader) {
    const bool shown = loader == Loader::Shown;
    if (shown) showLoader(true);
    resourceManager->prepareListsOfNovels(guarded(lifetime(),
                                                  [this, shown, callback = std::move(callback)](bool ok) {
                                                      // The loader is hidden before the callback runs, so
                                                      // a callback that shows it again for its own load is
                                                      // not undone here.
                                                      if (shown) showLoader(false);
                                                      callback(ok);
                                                  }),
                                          *this,
                                          shown ? ResourceManager::ProgressCallback(guarded(
                                                      lifetime(), [this](float p) { setLoaderProcent(p); }))
                                                : nullptr);
}

void MyGameManager::selectNovelInUI(std::shared_ptr<SpritedDescriptionNovel> novel) {
    novelState_.selected(std::move(novel));
    if (novelState_.currentNovelInfo()) episodeCounter();
}

std::string MyGameManager::getLastPlayedNovel() {
    std::string identifier = SettingsStore::shared().getString("_LPN");
    // With no novel remembered, novel 1 stands as the last played, with the counter of "n1".
    if (identifier.empty()) identifier = "1";
    novelState_.lastPlayed(NovelState::episodeCounterOf(*dataKeeper, "n" + identifier));
    return identifier;
}

bool MyGameManager::isWaitNewSerias() const {
    return novelState_.isWaitNewSerias(Localization::instance().selectedIndex());
}

// The first episode needs no key, nor does the one already paid for. With the counter at 3 and the
// paid mark at 2 a key is needed; after updateLastPayedEpisode() both are 3 and it is not.
bool MyGameManager::needKeyForCurrentEpisodeNovel() {
    const int32_t counter = episodeCounter().data();
    IntSaveData& paid = dataKeeper->getData(novelState_.currentNovelName(), payEpisodeGroup);
    // An unset mark reads as episode 1, the same rule as in getLastPayedEpisode().
    if (paid.data() == 0) paid.setData(1);
    return counter != 1 && counter != paid.data();
}

// Copies the episode counter into the paid mark and saves it at once, so that the episode does not
// ask for a second key after the game is closed.
void MyGameManager::updateLastPayedEpisode() {
    IntSaveData& paid = dataKeeper->getData(novelState_.currentNovelName(), payEpisodeGroup);
    paid.setData(episodeCounter().data());
    paid.markDirty();
    paid.saveToDisc();
}

void MyGameManager::setLastPayedEpisode(int32_t episode, const SpritedDecription& novel) {
    setLastPayedEpisode(episode, "n" + novel.Id());
}

// Works on the named novel, which need not be the current one, and leaves the episode counter
// alone.
void MyGameManager::setLastPayedEpisode(int32_t episode, const std::string& novelName) {
    IntSaveData& paid = dataKeeper->getData(novelName, payEpisodeGroup);
    paid.setData(episode);
    paid.markDirty();
    paid.saveToDisc();
}

int32_t MyGameManager::getLastPayedEpisode(const SpritedDecription& novel) {
    return getLastPayedEpisode("n" + novel.Id());
}

int32_t MyGameManager::getLastPayedEpisode(const std::string& novelName) {
    IntSaveData& paid = dataKeeper->getData(novelName, payEpisodeGroup);
    if (paid.data() == 0) paid.setData(1);
    return paid.data();
}

void MyGameManager::showLoginAlert() {
    if (socialManager && (socialManager->isLogined_VK() || socialManager->isLogined_FB())) return;
    // Asked after the log-in check, so a logged-in player returns without touching the run flag.
    if (!runFlags.firstLoginAlert()) return;
    SettingsStore& settings = SettingsStore::shared();
    // The first time through only stores the mark and shows nothing; the overlay opens from a
    // later call that finds the mark set.
    if (settings.getInt("loginAlert") == 1) {
        sceneManager->loadSceneAdditive(sceneNames::loginAlert);
        return;
    }
    settings.setInt("loginAlert", 1);
    settings.save();
}

void MyGameManager::chekAndShowPopap() {
    // The run flag is asked before the contest conditions, so it is consulted even when they then
    // keep the popup closed.
    if (!runFlags.firstPopap()) return;
    if (socialManager && socialManager->isNeedPopapForKonkurs() &&
        Localization::instance().selectedIndex() == 0)
        sceneManager->loadSceneAdditive(sceneNames::contest);
}

void MyGameManager::offerDailyBonusWhenDue() {
    if (!socialManager || !socialManager->isServerLogined()) return;
    if (!socialManager->canGetRewardWithType(RewardEnum::DailyReward)) return;
    // Asked last, so a call made before the log-in or without a reward due does not reach the run
    // flag, and a later call can still make the offer.
    if (!runFlags.firstDailyBonusOffer()) return;
    showDailyBonusPopap();
}

// Makes the named novel current and installs its progress record, either the stored one or a fresh
// one. Everything that reads the current novel name or EpisodeData::instance during a preparation
// relies on this having run.
void MyGameManager::loadEpisodeDataForNovelName(const std::string& novelName, bool restart) {
    novelState_.preparing(novelName);
    if (preparedNovelName_ != novelName) {
        // Another novel's first look offers its own clothes (the menu names the novel before this).
        editorFlags.forgetRequest();
        preparedNovelName_ = novelName;
    }
    if (restart) {
        createNovSaveData();
        return;
    }
    std::optional<EpisodeData> stored = DiscSaveable::LoadFromDisc<EpisodeData>(novelName);
    if (!stored) {
        // A missing or damaged progress record starts the story over, but the episode and key
        // counters have records of their own and stay as they are.
        createNovSaveData(CounterReset::Keep);
        return;
    }
    auto record = std::make_unique<EpisodeData>(std::move(*stored));
    // The record is completed before it is installed, so readers of the shared instance do not
    // meet it half loaded.
    record->setCurrentNovel(novelName);
    record->loadFastData();
    EpisodeData::instance.install(std::move(record));
    // The record has been moved into the shared instance, so the pointer is read back from there.
    novelState_.progressInstalled(EpisodeData::instance.get());
}

void MyGameManager::createNovSaveData() {
    createNovSaveData(CounterReset::ToFirstEpisode);
}

// Writes and installs an empty record, then treats the counters as asked. A lost record at episode
// 4 starts the story over with the counter still at 4; a restart sets the episode and the paid
// mark to 1, and both are saved.
void MyGameManager::createNovSaveData(CounterReset counters) {
    editorFlags.dropClothesOffer();
    auto record = std::make_unique<EpisodeData>(novelState_.currentNovelName());
    record->writeFresh();
    EpisodeData::instance.install(std::move(record));
    novelState_.progressInstalled(EpisodeData::instance.get());
    IntSaveData& counter = episodeCounter();
    if (counters == CounterReset::Keep) return;
    counter.setData(1);
    IntSaveData& payCounter = dataKeeper->getData(novelState_.currentNovelName(), payEpisodeGroup);
    payCounter.setData(1);
    counter.markDirty();
    counter.saveToDisc();
    payCounter.markDirty();
    payCounter.saveToDisc();
}

void MyGameManager::prepareResourcesFor(const std::string& novelName, const std::string& episodeName,
                                        std::function<void(bool)> callback) {
    showLoader(true);
    // Both flags and the callback are set before either request goes out, so an answer that comes
    // at once is neither wiped nor left without a receiver.
    resLoaded_ = false;
    contentLoaded_ = false;
    cachedResult.hold(std::move(callback));
    if (socialManager) {
        socialManager->preparePayingContentForEpisode(novelState_.currentNovelId(),
                                                      guarded(lifetime(), [this](ServerAnswer) {
                                                          // The answer itself is not examined: whatever the
                                                          // server replied, this half of the wait is over.
                                                          contentLoaded_ = true;
                                                          chekLoadResourcesAndPayingContent();
                                                      }));
    } else {
        // With no social manager there is no answer to wait for, and the resources alone decide.
        contentLoaded_ = true;
    }
    if (loader && novelState_.currentNovelInfo())
        loader->setImageForBG(novelState_.currentNovelInfo()->Sprite());
    // Two steps in a row, download and then load, and a failure in either ends in
    // episodeUnavailable(). resLoaded_ is set only after the second, so a finished download alone
    // does not open the story.
    resourceManager->prepareForNovelEpisode(
        novelName, episodeName,
        guarded(lifetime(),
                [this](bool downloaded) {
                    if (!downloaded) {
                        episodeUnavailable();
                        return;
                    }
                    resourceManager->loadResourcesForNovelEpisode(guarded(lifetime(), [this](bool loaded) {
                        if (!loaded) {
                            episodeUnavailable();
                            return;
                        }
                        resLoaded_ = true;
                        chekLoadResourcesAndPayingContent();
                    }));
                }),
        *this, guarded(lifetime(), [this](float progress) { setLoaderProcent(progress); }));
}

void MyGameManager::episodeUnavailable() {
    // Without its content the story would open empty: the player stays on, or goes back to, the menu.
    // Content that arrived damaged is no network problem, and the player is told which it is.
    showLoader(false);
    if (AlertManager::instance) {
        if (resourceManager->contentDamaged()) {
            const Localization& texts = Localization::instance();
            AlertManager::instance->showAlert(texts.getText("Внимание"), texts.getText("ep_damaged"), false,
                                              true, nullptr);
        } else {
            AlertManager::instance->showInternetAlert();
        }
    }
    // Tells the caller the preparation failed; contentLoaded_ may still turn true later, but
    // resLoaded_ stays false, so the join does not report success for it.
    cachedResult.answer(false);
    // The menu is loaded only when it is not already there, which spares a player who started from
    // it a needless switch.
    if (!engine().scenes().isLoaded(sceneNames::loadEpisode)) loadMainMenu();
}

// Both halves of the wait call this when they finish. The earlier one returns at the check and the
// later one goes on, so their order does not matter.
void MyGameManager::chekLoadResourcesAndPayingContent() {
    if (!resLoaded_ || !contentLoaded_) return;
    showLoader(false);
    if (!cachedResult.answer(true)) Log::info("cachedResult = null");
}

bool MyGameManager::isEndOfCurrentNovel() const {
    return novelState_.isEndOfCurrentNovel();
}

// A progress record that holds keys goes straight on to the story. No record, or one without keys,
// leads to the editor for the first look, and the request is set before the switch because the
// scene may load at once.
void MyGameManager::loadFirstScene() {
    if (const EpisodeData* progress = novelState_.currentEpisodeData();
        progress && !progress->keys().empty()) {
        loadSceneName(sceneNames::novel);
        return;
    }
    editorFlags.askForFirstLook();
    loadEditorScene();
}

// Closes the episode under the busy overlay: the log gets the number just finished, then the
// raised counter is saved and sent. Finishing episode 3 logs 3, while the disc and the server get
// 4.
void MyGameManager::completeCurrentEpisode() {
    showOrHideSimpleLoader(true);
    IntSaveData& counter = episodeCounter();
    // No analytics service on this platform: the two events go to the log.
    const std::string& novelId = novelState_.currentNovelId();
    Log::info("event ep_ended_all v=" + novelId + "_" + std::to_string(counter.data()));
    Log::info("event ep_ended_" + novelId + " v=" + std::to_string(counter.data()));
    counter.setData(counter.data() + 1);
    counter.markDirty();
    counter.saveToDisc();
    if (socialManager)
        socialManager->saveEpisode(novelId, std::to_string(counter.data()), [](ServerAnswer) {});
    if (EpisodeData::instance) EpisodeData::instance->curEpisodeEnded();
    // Asked after the counter has been raised, so the check sees the next episode's number. At the
    // novel's end the busy overlay stays until the server answers; otherwise it closes straight
    // away.
    if (socialManager && isEndOfCurrentNovel()) {
        socialManager->completeNovel(
            novelId, guarded(lifetime(), [this](ServerAnswer) { showOrHideSimpleLoader(false); }));
        return;
    }
    showOrHideSimpleLoader(false);
}

// Loads the menu's texts and catalogue from the cache before the menu needs them, and keeps the
// handles until menuCatalogueAsked() gives them up.
void MyGameManager::readMenuCatalogueAhead() {
    menuCatalogueAsked_ = false;
    // A load the menu asked for meanwhile holds what it needs itself.
    auto hold = guarded(lifetime(), [this](ContentCatalog::Handle handle) {
        // A read that finishes after the menu asked gives its handle back here, because the list
        // has already been emptied and nothing would release it later.
        if (menuCatalogueAsked_)
            catalog_.release(handle);
        else
            menuCatalogueAhead_.push_back(handle);
    });
    catalog_.loadCachedAsset<std::string>(
        contentType::text, contentKey::novelDescriptions,
        [hold](ContentCatalog::Handle handle, const std::shared_ptr<std::string>&) mutable { hold(handle); });
    catalog_.loadCachedAsset<AllListsNovelInfo>(
        contentType::catalogue, contentKey::novelCatalogue,
        [hold](ContentCatalog::Handle handle, const std::shared_ptr<AllListsNovelInfo>&) mutable {
            hold(handle);
        });
}

void MyGameManager::menuCatalogueAsked() {
    menuCatalogueAsked_ = true;
    // The list is emptied as it is taken, so a second call does not release the same handles
    // again.
    for (const ContentCatalog::Handle handle : std::exchange(menuCatalogueAhead_, {}))
        catalog_.release(handle);
}

// Switches at once when there is no fade or the screen is fully black and not clearing; otherwise
// the sound and the picture fade first and the scene loads from the fade's callback.
void MyGameManager::loadSceneName(const std::string& name) {
    // A switch still waiting for black is overtaken: the screen shows the scene asked for last. A scene
    // still clearing takes taps, and a switch asked for then goes back to black from where the fade is.
    if (!fade || (fade->Faded() && !fade->clearing())) {
        // Forgets a switch still waiting, so its callback cannot replace the scene loaded here.
        sceneWaitingForBlack_.clear();
        sceneManager->loadSceneName(name);
        return;
    }
    if (AudioManager* audio = MyGameManager::audio())
        audio->masterVolumeAnimate(true, [](bool) {
            if (AudioManager* audio = MyGameManager::audio()) audio->pauseAll();
        });
    sceneWaitingForBlack_ = name;
    fade->MakeAllBlack(true, guarded(lifetime(), [this, name] {
                           // If scene A is asked for and then B, A's callback finds B waiting and
                           // does nothing. Two requests for the same scene load it once, as the
                           // first callback clears the name.
                           if (sceneWaitingForBlack_ != name) return;
                           sceneWaitingForBlack_.clear();
                           sceneManager->loadSceneName(name);
                       }));
}

void MyGameManager::loadMainMenu() {
    loadSceneName(sceneNames::loadEpisode);
    resourceManager->clearMemoryForEpisode();
}

void MyGameManager::loadEditorScene() {
    loadSceneName(sceneNames::skinEditor);
}

void MyGameManager::loadEditorScene(std::vector<int32_t> clothes) {
    // The clothes are put in place before the switch, which can happen at once on a black screen.
    editorFlags.offerClothes(std::move(clothes));
    loadEditorScene();
}

void MyGameManager::loadEndedScene() {
    sceneManager->loadSceneAdditive(sceneNames::episodeEnded);
}

void MyGameManager::closeAdditiveScene(const std::string& name) {
    sceneManager->closeAdditiveScene(name);
    // Only the item overlay completes through the slot: an episode preparation is completed by its
    // own join, never by the busy overlay or a popup closing while its content is on the way.
    if (name != sceneNames::showItem) return;
    cachedResult.answer(true);
}

void MyGameManager::showOrHideSimpleLoader(bool show) {
    if (show)
        sceneManager->loadSceneAdditive(sceneNames::simpleLoader);
    else
        closeAdditiveScene(sceneNames::simpleLoader);
}

void MyGameManager::showUseGetItem(bool useItem, const std::string& itemId,
                                   std::function<void(bool)> callback) {
    // The callback waits until closeAdditiveScene() closes the item overlay, and is then answered
    // with true.
    cachedResult.hold(std::move(callback));
    // Set before the overlay is loaded, so that it finds this item and not the previous offer.
    itemOffer.offer(useItem, resourceManager->getItemDescriptioForId(itemId));
    sceneManager->loadSceneAdditive(sceneNames::showItem);
}

void MyGameManager::showBugReport(std::function<void(std::string)> callback) {
    cachedStringResult.hold(std::move(callback));
    sceneManager->loadSceneAdditive(sceneNames::report);
}

void MyGameManager::showRefer() {
    sceneManager->loadSceneAdditive(sceneNames::referral);
}

void MyGameManager::showRedemtion() {
    sceneManager->loadSceneAdditive(sceneNames::redemptions);
}

void MyGameManager::showDailyBonusPopap() {
    sceneManager->loadSceneAdditive(sceneNames::dailyBonus);
}

void MyGameManager::notEnoughCrystals() {
    if (!AlertManager::instance) return;
    Localization& localization = Localization::instance();
    // The alert's action leads to top menu code 7, which opens the bonus scene for the selected
    // language.
    AlertManager::instance->showAlert(localization.getText("no_crystals_title"),
                                      localization.getText("no_crystals_text"), true, true,
                                      guarded(lifetime(), [this] { topMenuButtonTaped(7); }));
}

void MyGameManager::showVK_Konkurs() {
    if (socialManager) socialManager->openKonkursLinkFromPlashka(true);
}

// Maps the menu's button codes to scenes; a code without a case does nothing. Other methods use it
// too: the log-in overlay sends 0 and the crystals alert 7.
void MyGameManager::topMenuButtonTaped(int code) {
    switch (code) {
    case 0:
        sceneManager->loadSceneAdditive(sceneNames::settings);
        break;
    case 1: {
        if (AudioManager* audio = MyGameManager::audio()) audio->pauseAll();
        auto leave = guarded(lifetime(), [this] {
            // Progress is saved before loadMainMenu() clears the episode's memory.
            if (EpisodeData::instance) EpisodeData::instance->saveToDisc();
            loadMainMenu();
        });
        // Leaving waits for black when there is a fade and runs immediately without one, so the
        // save and the switch happen either way.
        if (fade)
            fade->MakeAllBlack(true, leave);
        else
            leave();
        break;
    }
    case 4:
        loadEditorScene();
        break;
    case 7:
        sceneManager->loadSceneAdditive(sceneNames::bonusFor(Localization::instance().selectedIndex()));
        break;
    default:
        break;
    }
}

} // namespace amorelle
