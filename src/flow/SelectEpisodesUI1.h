#pragma once

#include "content/AllListsNovelInfo.h"
#include "story/SpritedDecription.h"
#include "flow/Installation.h"
#include "flow/MenuCatalogue.h"
#include "flow/MenuReadiness.h"
#include "flow/SelectedNovelPanel.h"
#include "platform/Component.h"
#include "platform/ContentCatalog.h"
#include "platform/Global.h"
#include "platform/Routine.h"
#include "platform/Signal.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

class EpisodeListUI;
class EpisodeUI_BigNovelInfo;
class GameObject;
class Image;
class SelectEpisodeUI_AnimateImage;
class Text;
struct ProtoConfig;

// The catalogue menu, the game's home screen. On entry it checks the network, fetches the
// configuration, downloads the catalogue and the novels' texts and logs the player in, all in any
// order; once everything is in it shows the novels and the resume panel (or starts a new player's
// first novel at once). Picking a novel flies its picture to the centre and opens the detail panel,
// whose play and restart buttons hand the novel to the game manager.
class SelectEpisodesUI1 : public Component {
public:
    // The menu on screen, which the novels' tiles hand a tapped novel to.
    static constexpr Global<SelectEpisodesUI1> selectEpisodeController{};

    float durat = 0.3f;

    // Set in the scene.
    SelectEpisodeUI_AnimateImage* animateImage = nullptr;
    GameObject* lastNovelMaskSize = nullptr;
    GameObject* contentTrans = nullptr;
    GameObject* lastNovelResumeButton = nullptr;
    Text* lastNovelName = nullptr;
    Text* lastNovelEpisode = nullptr;
    Image* lastNovelSprite = nullptr;
    EpisodeListUI* episodeListUI_up = nullptr;
    Image* upscsleIcon = nullptr;
    EpisodeUI_BigNovelInfo* episodeInfo = nullptr;
    GameObject* infoGameObject = nullptr;
    GameObject* closeButton = nullptr;
    // Whether the device has a network connection; unset, it is taken to have one.
    std::function<bool()> isNetworkReachable;
    // How often a menu that started with no network looks again.
    float networkRetrySeconds = 1;
    // The store page the update alert opens (an installation setting), and the game's own version the
    // configuration is checked against.
    std::string storeAddress;
    std::string installedVersion = applicationVersion();

    // What the menu waits for, the novels it shows, and the novel it is to play.
    const MenuReadiness& readiness() const { return readiness_; }
    const MenuCatalogue& catalogue() const { return catalogue_; }
    const SelectedNovelPanel& panel() const { return panel_; }
    // The resume poster is enlarged by a pull past the top.
    bool bigImageWasScaled() const { return bigImageWasScaled_; }

    // How long the menu waits for the log-in before it offers to send a report.
    static constexpr float loginTimeOutSeconds = 55;

    void SelectEpisode(std::shared_ptr<SpritedDescriptionNovel> novel, Image* sourceTrans);
    void closeTaped();
    void playTaped(bool restart);
    void resumeLastTaped();
    void scrolledScroll(float offset);
    void topMenuButtonTaped(int code);
    void updateInterface();
    void showHelp();

protected:
    void start() override;
    void onDestroy() override;

private:
    Routine startUp();
    Routine waitForNetwork();
    void spendKeyAndStart();
    Routine spendKeyWhenBack();
    bool waitingForKey_ = false;
    void startWithNetwork();
    Routine loginFlowTimeOUT();
    void configArrived(const std::optional<ProtoConfig>& config);
    void loadCatalogue();
    void catalogueDownloaded();
    void descriptionsArrived(ContentCatalog::Handle handle, const std::string& text);
    void catalogueArrived(ContentCatalog::Handle handle, std::shared_ptr<AllListsNovelInfo> lists);
    void login();
    void chekAllHandlers();
    void afterReady();
    void updateLastEpisodeInterface(const std::string& identifier);
    void buildFadeIns();
    void animationCompleted();
    void startGame();
    std::function<void(bool)> openStoryWhenPrepared();
    bool networkReachable() const;

    MenuReadiness readiness_;
    MenuCatalogue catalogue_;
    SelectedNovelPanel panel_;
    bool bigImageWasScaled_ = false;
    // What the menu shows: the description table's text and the hold on the catalogue.
    std::string descriptionsText_;
    ContentCatalog::Handle catalogueHandle_ = ContentCatalog::noHandle;
    Signal<int>::ScopedConnection languageConnection_;
    Signal<>::ScopedConnection flightConnection_;
};

} // namespace amorelle
