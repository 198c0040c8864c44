#pragma once

#include "content/EpisodeLocal.h"
#include "content/ResourceManager.h"
#include "story/SpritedDecription.h"
#include "content/SpritedDescriptionNovel.h"
#include "flow/EditorFlags.h"
#include "flow/ItemOffer.h"
#include "flow/MySceneManager.h"
#include "flow/NovelState.h"
#include "flow/RunFlags.h"
#include "persistence/DataKeeper.h"
#include "persistence/IntSaveData.h"
#include "persistence/StringSaveData.h"
#include "platform/Component.h"
#include "platform/Global.h"
#include "platform/OneShot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

class AudioManager;
class ContentCatalog;
class EpisodeData;
class LoaderUI;
class SocialManager;
class fade;

// The one manager that lives through the whole run: it owns scene switching, the content loader and
// the counter cache, holds the account manager and the fade, and knows which novel and episode are
// being played. Every scene reaches it through instance.
class MyGameManager : public Component {
public:
    static constexpr Global<MyGameManager> instance{};

    // The running game's account manager; none before the manager and its account exist.
    static SocialManager* account() { return instance ? instance->socialManager : nullptr; }
    // The run's music and effects, on the manager's own object.
    static AudioManager* audio();

    explicit MyGameManager(ContentCatalog& catalog) : catalog_(catalog) {}

    // Set in the scene.
    SocialManager* socialManager = nullptr;
    std::unique_ptr<DataKeeper> dataKeeper;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<MySceneManager> sceneManager;
    // The full-screen fade on the manager's own object.
    class fade* fade = nullptr;
    // The full-screen content loader; set in the scene.
    LoaderUI* loader = nullptr;

    // The novel being selected or played, its counters and progress, and the novels' texts.
    NovelState& novelState() { return novelState_; }
    const NovelState& novelState() const { return novelState_; }
    RunFlags runFlags;
    EditorFlags editorFlags;
    // What the item overlay shows.
    ItemOffer itemOffer;
    // The one pending completion: of an episode preparation or of the item overlay.
    OneShot<bool> cachedResult;
    OneShot<std::string> cachedStringResult;

    // Prepares a named episode. With fromResourses the content is taken as already loaded: an empty
    // unlocked-content record is installed, the progress starts over and the callback is called at once.
    void prepareGameForNovel(const std::string& novelName, const std::string& episodeName, bool restart,
                             std::function<void(bool)> callback, bool fromResourses = false);
    // The novel's current episode (a restart prepares "ep1"); the record form also remembers the
    // novel as the last played one.
    void prepareGameForNovel(const SpritedDecription& novel, bool restart,
                             std::function<void(bool)> callback);
    void prepareGameForNovel(const std::string& novelName, bool restart, std::function<void(bool)> callback);
    // Downloads the catalogue's content; the callback gets whether all of it could be had. With the
    // catalogue already cached (a returning player) it looks for a newer one without the loader.
    enum class Loader { Shown, Hidden };
    void prepareNovelListResources(std::function<void(bool)> callback, Loader loader = Loader::Shown);
    // Makes the novel the one the menu's rules apply to.
    void selectNovelInUI(std::shared_ptr<SpritedDescriptionNovel> novel);
    // The identifier of the last prepared novel ("1" when none); loads its counter into lastPlayedEpNum.
    std::string getLastPlayedNovel();
    // The selected novel's next episode is not out yet.
    bool isWaitNewSerias() const;
    // The last played novel's episode counter, for the menu's resume panel, after getLastPlayedNovel.
    IntSaveData* lastPlayedEpNum() const { return novelState_.lastPlayedEpNum(); }
    // Opening the selected novel's current episode costs a key: not the first episode, and not one
    // already opened with a key.
    bool needKeyForCurrentEpisodeNovel();
    void updateLastPayedEpisode();
    // The last episode opened with a key, for a novel given by its record or its novel name (n3).
    void setLastPayedEpisode(int32_t episode, const SpritedDecription& novel);
    void setLastPayedEpisode(int32_t episode, const std::string& novelName);
    int32_t getLastPayedEpisode(const SpritedDecription& novel);
    int32_t getLastPayedEpisode(const std::string& novelName);
    // The log-in suggestion, from the second run on, once a run, until a social log-in.
    void showLoginAlert();
    // The contest announcement, once a run.
    void chekAndShowPopap();
    // The menu offers the daily bonus by itself once it is due, at most once a run: a player who
    // closes it finds it again on the bonus screen.
    void offerDailyBonusWhenDue();
    ContentCatalog& catalog() const { return catalog_; }
    // The menu's catalogue and its texts, read from the cache while the first scene shows the logo and
    // held until the menu has asked for them itself, which then finds them in memory.
    void readMenuCatalogueAhead();
    void menuCatalogueAsked();
    void loadEpisodeDataForNovelName(const std::string& novelName, bool restart);
    // A fresh progress record for the current novel, written over every resume record on disc; a
    // restart also puts the episode and key counters back to the first episode.
    void createNovSaveData();
    enum class CounterReset { ToFirstEpisode, Keep };
    void createNovSaveData(CounterReset counters);

    // The episode is played: counts it, tells the server, clears the resume point.
    void completeCurrentEpisode();
    // The selected novel's final episode has been played.
    bool isEndOfCurrentNovel() const;
    // Opens the prepared episode: the story when its progress record holds parameters (the look is
    // stored), otherwise the appearance editor for the heroine's first look.
    void loadFirstScene();

    // Scene switching behind the fade, and the overlays.
    void loadSceneName(const std::string& name);
    void loadMainMenu();
    void loadEditorScene();
    void loadEditorScene(std::vector<int32_t> clothes);
    void loadEndedScene();
    void closeAdditiveScene(const std::string& name);
    void showOrHideSimpleLoader(bool show);
    void showUseGetItem(bool useItem, const std::string& itemId, std::function<void(bool)> callback);
    void showBugReport(std::function<void(std::string)> callback);
    void topMenuButtonTaped(int code);
    void showRefer();
    void showRedemtion();
    void showDailyBonusPopap();
    void showVK_Konkurs();
    // A purchase the balance does not cover: says so, and OK leads to the bonus screen, where
    // crystals are earned.
    void notEnoughCrystals();

    // The content loader: shown or hidden with its progress back at 0; progress from 0 to 1.
    void showLoader(bool show);
    void setLoaderProcent(float procent);
    // The audio manager reads "sound" and "FX" again.
    void updateStatusForMusicVibro();
    // The end-of-episode panel calls it; there is no store rating on this platform.
    void rateUS() {}
    // Merges the server's episode counters ("{'3':2,'7':5}") into the local ones.
    void FillSaveDataFromJsonString(const std::string& saveText);
    // The used redemption codes: a code already contained in the text is not added again.
    void addRedem(const std::string& code);
    std::string getRedem();

protected:
    void awake() override;
    void onDestroy() override;
    void onApplicationFocus(bool focused) override;

private:
    void selectLanguage();
    IntSaveData& episodeCounter();
    void prepareResourcesFor(const std::string& novelName, const std::string& episodeName,
                             std::function<void(bool)> callback);
    void chekLoadResourcesAndPayingContent();
    void episodeUnavailable();

    ContentCatalog& catalog_;
    NovelState novelState_;
    // The redemption codes used on this device, read on first use.
    std::optional<StringSaveData> activatedRedemption_;
    // The two halves of an episode's preparation: its content loaded, the player's unlocks arrived.
    bool resLoaded_ = false;
    bool contentLoaded_ = false;
    std::string sceneWaitingForBlack_;
    std::vector<ContentCatalog::Handle> menuCatalogueAhead_;
    bool menuCatalogueAsked_ = false;
    // The novel whose first look and clothes list the editor flags are about.
    std::string preparedNovelName_;
};

} // namespace amorelle
