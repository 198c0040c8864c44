/*
 * Runs the home menu from entry until a novel is handed to the game manager. start() wires the
 * signals and checks the network; startUp() then asks for the configuration, the log-in and the
 * catalogue, whose answers mark readiness_ and lead to chekAllHandlers(), which shows the menu
 * once it is due. A tapped tile passes through SelectEpisode(), a flight and animationCompleted(),
 * with panel_ telling which way the flight went. Play and resume meet in playTaped() and
 * startGame(), which darkens the screen before preparing the story. Callbacks that use the menu
 * are guarded by its lifetime, since answers can arrive late.
 */
#include "flow/SelectEpisodesUI1.h"

#include "content/ContentDocuments.h"
#include "content/ContentKeys.h"
#include "flow/AlertManager.h"
#include "flow/EpisodeUI.h"
#include "flow/MyGameManager.h"
#include "flow/SelectEpisodeUI_AnimateImage.h"
#include "platform/ContentCatalog.h"
#include "platform/DeviceServices.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/SettingsStore.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"
#include "server/ConfigRules.h"
#include "server/SocialManager.h"
#include "story/AudioManager.h"
#include "story/Fade.h"

namespace amorelle {

namespace {

std::string localized(const std::string& key) {
    return Localization::instance().getText(key);
}

// Title and text are localization keys, not finished sentences. Without an alert manager the text
// key goes to the log and the ok callback is dropped, so nothing essential may depend on it being
// called.
void alert(const std::string& title, const std::string& text, bool cancel, std::function<void()> ok) {
    if (AlertManager::instance)
        AlertManager::instance->showAlert(localized(title), localized(text), cancel, true, std::move(ok));
    else
        Log::warning("alert without a view: " + text);
}

void internetAlert() {
    if (AlertManager::instance) AlertManager::instance->showInternetAlert();
}

void masterVolume(bool toLow) {
    if (AudioManager* audio = MyGameManager::audio()) audio->masterVolumeAnimate(toLow);
}

} // namespace

std::function<void(bool)> SelectEpisodesUI1::openStoryWhenPrepared() {
    // Without its content the story stays shut (the manager has shown why), and the menu that went
    // dark and quiet for it comes back.
    auto backToMenu = guarded(lifetime(), [] {
        masterVolume(false);
        if (MyGameManager::instance && MyGameManager::instance->fade)
            MyGameManager::instance->fade->MakeAllBlack(false, nullptr);
    });
    // The returned function does not capture the menu. The success branch therefore works through
    // the manager alone, while the way back to the menu is guarded by the menu's lifetime.
    return [backToMenu](bool ready) mutable {
        if (!ready) {
            backToMenu();
            return;
        }
        if (MyGameManager::instance) MyGameManager::instance->loadFirstScene();
    };
}

// An unset check counts as connected, so a menu without one goes straight to its requests.
bool SelectEpisodesUI1::networkReachable() const {
    return !isNetworkReachable || isNetworkReachable();
}

// The signals are connected and the fade-ins built before the network is checked, because both the
// offline and the online path rely on them later.
void SelectEpisodesUI1::start() {
    languageConnection_ =
        Localization::instance().languageChanged.connect([this](int) { updateInterface(); });
    if (AudioManager* audio = MyGameManager::audio()) {
        audio->PlayMenu();
        audio->masterVolumeAnimate(false);
    }
    DeviceServices::current().setTargetFrameRate(60);
    selectEpisodeController.attach(*this);
    if (animateImage) {
        flightConnection_ = animateImage->animationCompleted.connect([this] { animationCompleted(); });
        // The flying picture is active just for the length of a flight: SelectEpisode() and
        // closeTaped() switch it on, animationCompleted() switches it off.
        animateImage->gameObject().setActive(false);
    }
    if (episodeInfo) episodeInfo->gameObject().setActive(false);
    buildFadeIns();

    if (!networkReachable()) {
        // The player sees why the menu is empty, over the menu rather than over black, and the menu
        // goes on by itself once the network is back.
        internetAlert();
        if (MyGameManager::instance && MyGameManager::instance->fade)
            MyGameManager::instance->fade->MakeAllBlack(false, nullptr);
        startRoutine(waitForNetwork());
        return;
    }
    startWithNetwork();
}

// Reached from start() when there is a network and from waitForNetwork() when it returns, so
// whatever needs a connection at entry belongs here rather than in start().
void SelectEpisodesUI1::startWithNetwork() {
    if (SocialManager* manager = MyGameManager::account(); manager && manager->facebookLogin)
        manager->operateFBdata();
    readiness_.trace("net_1!n");
    startRoutine(startUp());
}

Routine SelectEpisodesUI1::waitForNetwork() {
    while (!networkReachable()) co_await WaitSeconds{networkRetrySeconds};
    if (AlertManager::instance) AlertManager::instance->hideInternetAlert();
    // Back behind black, as at any start, until the menu is ready.
    if (MyGameManager::instance && MyGameManager::instance->fade)
        MyGameManager::instance->fade->MakeAllBlack(true, nullptr);
    startWithNetwork();
}

void SelectEpisodesUI1::onDestroy() {
    selectEpisodeController.detach(*this);
}

// Prepares one paused tween for each image or text of the detail panel, all under the id "fadein",
// so that animationCompleted() can replay them together. Each runs alpha from 0 to 1 over durat
// and is kept alive, because the panel can be opened many times. Each is also tied to the lifetime
// of the image or text it fades.
void SelectEpisodesUI1::buildFadeIns() {
    if (!infoGameObject) return;
    TweenSystem& tweens = engine().tweens();
    auto fadeIn = [&](GameObject& object) {
        if (Image* image = object.getComponent<Image>()) {
            // A button's label fades with its face, so it never shows before the button does.
            std::vector<Text*> labels;
            // The walk below stops at the panel's grandchildren, but a text directly under a
            // grandchild image still fades, because that image collects it here. A text that the
            // walk also reaches itself gets two tweens with the same curve and length.
            for (size_t i = 0; i < object.childCount(); ++i)
                if (Text* label = object.child(i).getComponent<Text>()) labels.push_back(label);
            tweens
                .to<float>(image->lifetime(), 0, 1, durat,
                           [image, labels](const float& a) {
                               image->color.a = a;
                               for (Text* label : labels) label->color.a = a;
                           })
                .ease(Ease::OutQuad)
                .keepAlive()
                .id("fadein")
                .paused();
        } else if (Text* text = object.getComponent<Text>()) {
            tweens.to<float>(text->lifetime(), 0, 1, durat, [text](const float& a) { text->color.a = a; })
                .ease(Ease::OutQuad)
                .keepAlive()
                .id("fadein")
                .paused();
        }
    };
    // The panel, its children and theirs: two levels down, no deeper.
    fadeIn(*infoGameObject);
    for (size_t i = 0; i < infoGameObject->childCount(); ++i) {
        GameObject& child = infoGameObject->child(i);
        fadeIn(child);
        for (size_t j = 0; j < child.childCount(); ++j) fadeIn(child.child(j));
    }
}

Routine SelectEpisodesUI1::startUp() {
    SettingsStore& settings = SettingsStore::shared();
    // The cache is cleared once for each settings store. The mark is saved before the clearing, so
    // an interrupted start does not repeat it, and the requests below wait two seconds after it.
    if (settings.getInt("cCache") != 1) {
        settings.setInt("cCache", 1);
        settings.save();
        if (MyGameManager::instance) MyGameManager::instance->resourceManager->clearCache();
        co_await WaitSeconds{2};
    }
    // Help for a log-in that never answers; the readiness check stops it.
    readiness_.helpTimerStarted(startRoutine(loginFlowTimeOUT()));
    // The configuration, the log-in and the catalogue do not need one another's answers: all three are
    // asked for at once and the readiness check joins them, so the menu waits for the slowest alone.
    if (SocialManager* manager = MyGameManager::account())
        manager->getConfig(
            guarded(lifetime(), [this](const std::optional<ProtoConfig>& config) { configArrived(config); }));
    else
        configArrived(std::nullopt);
    login();
    loadCatalogue();
}

// An empty configuration counts as an answer, so a failed request does not hold the menu back. An
// outdated game returns before readiness_.configArrived(), which leaves the configuration
// unmarked. The help timer is stopped first, so that the log-in alert does not follow the update
// alert.
void SelectEpisodesUI1::configArrived(const std::optional<ProtoConfig>& config) {
    if (config && isNeedUpdate(*config, installedVersion)) {
        // The menu goes no further, whatever else answers.
        if (auto timer = readiness_.stopHelpTimer()) stopRoutine(*timer);
        alert("Внимание", "vers_available", false,
              [address = storeAddress] { DeviceServices::current().openAddress(address); });
        return;
    }
    readiness_.trace(config ? "cf_1!n" : "cf_0!n");
    readiness_.configArrived();
    chekAllHandlers();
}

void SelectEpisodesUI1::loadCatalogue() {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    // A returning player's catalogue is in the cache: the menu shows it at once, and the download that
    // asks the content server for a newer one goes on behind it, without the loader. Only a catalogue
    // the cache does not hold is waited for behind the loader.
    ContentCatalog& catalog = manager->catalog();
    catalog.loadCachedAsset<std::string>(
        contentType::text, contentKey::novelDescriptions,
        guarded(lifetime(), [this](ContentCatalog::Handle handle, std::shared_ptr<std::string> text) {
            // A missing cached table marks nothing here; catalogueDownloaded() settles the texts
            // later.
            if (text) descriptionsArrived(handle, *text);
        }));
    catalog.loadCachedAsset<AllListsNovelInfo>(
        contentType::catalogue, contentKey::novelCatalogue,
        guarded(lifetime(), [this](ContentCatalog::Handle handle, std::shared_ptr<AllListsNovelInfo> lists) {
            // The download is started inside this callback because its loader depends on the
            // cache's answer: a cached catalogue gives Hidden, a missing one gives Shown. The flag
            // is read before the list is moved away.
            const bool cached = lists != nullptr;
            if (cached) catalogueArrived(handle, std::move(lists));
            MyGameManager* manager = MyGameManager::instance;
            if (!manager) return;
            manager->prepareNovelListResources(guarded(lifetime(), [this](bool) { catalogueDownloaded(); }),
                                               cached ? MyGameManager::Loader::Hidden
                                                      : MyGameManager::Loader::Shown);
        }));
    // Asked for: what the first scene read ahead is held by these loads from here on.
    manager->menuCatalogueAsked();
}

// Loads both documents again after the download. Texts and catalogue are marked as arrived even
// when a load gives nothing, so a failed download ends in the empty menu of chekAllHandlers()
// instead of an endless wait.
void SelectEpisodesUI1::catalogueDownloaded() {
    readiness_.trace("ls_1!n");
    ContentCatalog& catalog = MyGameManager::instance->catalog();
    // Whatever the download's result: what the cache holds now is what there is.
    catalog.loadAsset<std::string>(
        contentType::text, contentKey::novelDescriptions,
        guarded(lifetime(), [this](ContentCatalog::Handle handle, std::shared_ptr<std::string> text) {
            if (text) descriptionsArrived(handle, *text);
            readiness_.textsArrived();
            chekAllHandlers();
        }));
    catalog.loadAsset<AllListsNovelInfo>(
        contentType::catalogue, contentKey::novelCatalogue,
        guarded(lifetime(), [this](ContentCatalog::Handle handle, std::shared_ptr<AllListsNovelInfo> lists) {
            if (lists) catalogueArrived(handle, std::move(lists));
            readiness_.catalogueArrived();
            chekAllHandlers();
        }));
}

// Can run twice in one entry, first with the cached table and then with the one present after the
// download.
void SelectEpisodesUI1::descriptionsArrived(ContentCatalog::Handle handle, const std::string& text) {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    // The handle can go at once: the caller's shared pointer keeps the text alive through this
    // call, and what the menu needs later is kept in descriptionsText_ and the EpisodeLocal.
    manager->catalog().release(handle);
    readiness_.textsArrived();
    // Compared by content, so a download that brings the same table does not rebuild the
    // interface.
    if (text != descriptionsText_) {
        descriptionsText_ = text;
        manager->novelState().describedBy(std::make_shared<EpisodeLocal>(text));
        // A newer table than the one the ready menu shows.
        if (readiness_.handelerOked()) updateInterface();
    }
    chekAllHandlers();
}

void SelectEpisodesUI1::catalogueArrived(ContentCatalog::Handle handle,
                                         std::shared_ptr<AllListsNovelInfo> lists) {
    // The catalogue stays in memory for the menu's next entry; one hold on it is enough.
    if (MyGameManager* manager = MyGameManager::instance)
        manager->catalog().release(std::exchange(catalogueHandle_, handle));
    readiness_.catalogueArrived();
    // Compared by pointer, not by content: the same list object coming back from the second load
    // changes nothing.
    if (lists != catalogue_.novelsInfo()) {
        catalogue_.arrived(std::move(lists));
        // A newer catalogue than the one the ready menu shows.
        if (readiness_.handelerOked()) updateInterface();
    }
    chekAllHandlers();
}

// With no account manager, or a player already logged in, the log-in counts as answered at once.
// Otherwise the answer's text is added to the trace that showHelp() can send as a report.
void SelectEpisodesUI1::login() {
    readiness_.trace("l...!n");
    SocialManager* manager = MyGameManager::account();
    if (!manager || manager->isServerLogined()) {
        readiness_.loginAnswered();
        chekAllHandlers();
        return;
    }
    readiness_.loginStarted();
    manager->loginWithCompletion(guarded(lifetime(), [this](ServerAnswer answer) {
        readiness_.trace(answer.value_or("") + "!n" + "l_1!n");
        readiness_.loginAnswered();
        // A refused log-in is marked as answered but does not try to show the menu, so the help
        // timer keeps running towards its alert.
        if (SocialManager* answered = MyGameManager::account(); answered && answered->isServerLogined())
            chekAllHandlers();
    }));
}

// Called after every kind of arrival, in whatever order they come; calls made too early end at the
// dueToShow() test. The interface is filled before the black is lifted, so the player does not see
// it half built.
void SelectEpisodesUI1::chekAllHandlers() {
    // A log-in that answered without logging the player in is not done: the menu waits for the help.
    const SocialManager* account = MyGameManager::account();
    if (!readiness_.dueToShow(!account || account->isServerLogined())) return;
    updateInterface();
    // Without novels the menu is still marked as shown and uncovered, but the log-in alert, the
    // pop-ups, the daily bonus and a new player's automatic start are all skipped.
    if (!catalogue_.hasNovels()) {
        // Nothing to show: no blank tiles or a title-less resume panel, and the player is told why.
        if (lastNovelMaskSize) lastNovelMaskSize->setActive(false);
        if (episodeListUI_up)
            for (EpisodeUI* tile : episodeListUI_up->episodes) tile->gameObject().setActive(false);
        if (MyGameManager* manager = MyGameManager::instance;
            manager && manager->runFlags.firstContentMissing())
            alert("Внимание", "content_missing", false, nullptr);
        if (auto timer = readiness_.stopHelpTimer()) stopRoutine(*timer);
        readiness_.shown();
        if (MyGameManager::instance && MyGameManager::instance->fade)
            MyGameManager::instance->fade->MakeAllBlack(false, nullptr);
        return;
    }
    if (auto timer = readiness_.stopHelpTimer()) stopRoutine(*timer);
    readiness_.shown();
    if (MyGameManager::instance) MyGameManager::instance->showLoginAlert();
    afterReady();
}

// A new player goes straight into the first novel, so the screen is darkened instead of uncovered.
// Everyone else gets the pop-up check and the daily bonus offer before the black lifts.
void SelectEpisodesUI1::afterReady() {
    MyGameManager* manager = MyGameManager::instance;
    SocialManager* account = MyGameManager::account();
    if (!manager) return;
    if (std::shared_ptr<SpritedDescriptionNovel> first = catalogue_.firstNovel();
        account && account->isNeedLoadEpisodeFirst() && first) {
        account->identity().firstEpisodeStarted();
        panel_.chosen(first);
        manager->selectNovelInUI(first);
        masterVolume(true);
        // The shared pointer is captured by value, so the novel outlives the fade even if a newer
        // catalogue replaces the list meanwhile.
        auto prepare = guarded(lifetime(), [this, manager, novel = first] {
            manager->prepareGameForNovel(*novel, true, openStoryWhenPrepared());
        });
        if (manager->fade)
            manager->fade->MakeAllBlack(true, prepare);
        else
            prepare();
        return;
    }
    manager->chekAndShowPopap();
    manager->offerDailyBonusWhenDue();
    if (manager->fade) manager->fade->MakeAllBlack(false, nullptr);
}

Routine SelectEpisodesUI1::loginFlowTimeOUT() {
    co_await WaitSeconds{loginTimeOutSeconds};
    // The returned routine is not passed to stopRoutine(), because it is this very routine, which
    // still has to show the help.
    readiness_.stopHelpTimer();
    showHelp();
}

// Does nothing once the menu is ready. Pressing ok posts the trace gathered in readiness_, read at
// the moment of the press so that later steps are included.
void SelectEpisodesUI1::showHelp() {
    if (readiness_.handelerOked()) return;
    alert("Неудачно", "login_err", true, guarded(lifetime(), [this] {
              if (SocialManager* manager = MyGameManager::account())
                  manager->postReportOnserver(readiness_.loginFlow());
          }));
}

// Fills the tiles and the resume panel from the current catalogue. It runs on a language change as
// well as on new data, so it has to be repeatable, and it leaves the screen alone while there is
// no list.
void SelectEpisodesUI1::updateInterface() {
    const auto* shown = catalogue_.showFirstList();
    if (!shown) return;
    if (episodeListUI_up) episodeListUI_up->preparewith(*shown);
    if (MyGameManager::instance) updateLastEpisodeInterface(MyGameManager::instance->getLastPlayedNovel());
}

void SelectEpisodesUI1::updateLastEpisodeInterface(const std::string& identifier) {
    if (!catalogue_.resumeWith(identifier)) return;
    const SpritedDescriptionNovel& novel = *catalogue_.lastSelectedInfo();
    if (lastNovelName) lastNovelName->setText(novelText(novel.Title()));
    const MyGameManager* manager = MyGameManager::instance;
    // With no stored episode number the panel shows chapter 1. A stored 3 in an unfinished novel
    // gives the chapter word followed by 3 and a visible resume button; a finished novel shows the
    // completed label and hides the button.
    const int32_t counter = manager && manager->lastPlayedEpNum() ? manager->lastPlayedEpNum()->data() : 1;
    if (novel.isFinishedAt(counter)) {
        if (lastNovelEpisode) lastNovelEpisode->setText(localized("ЗАВЕРШЕНО"));
        if (lastNovelResumeButton) lastNovelResumeButton->setActive(false);
    } else {
        if (lastNovelEpisode) lastNovelEpisode->setText(localized("глава") + " " + std::to_string(counter));
        if (lastNovelResumeButton) lastNovelResumeButton->setActive(true);
    }
    if (lastNovelSprite) {
        lastNovelSprite->sprite = novel.HorizPoster();
        // The poster has to cover its mask. The size as laid out is preferred, then the mask's own
        // sizeDelta, and zero when there is no mask.
        const auto mask = lastNovelMaskSize ? DrawList::place(*lastNovelMaskSize) : std::nullopt;
        const RectTransform* maskRect = lastNovelMaskSize ? lastNovelMaskSize->rectTransform() : nullptr;
        const Vec2 size = mask ? Vec2{mask->localRect.width, mask->localRect.height}
                               : (maskRect ? maskRect->sizeDelta : Vec2{});
        coverFrame(*lastNovelSprite, size.y, size.x, {0.5f, 0});
    }
}

// Ignores a tap while a novel is already open, so a second tile cannot take over the panel. The
// tile's own picture is hidden during the flight, so the player sees one copy moving, and panel_
// keeps the tile so that it can be shown again after closing.
void SelectEpisodesUI1::SelectEpisode(std::shared_ptr<SpritedDescriptionNovel> novel, Image* sourceTrans) {
    if (panel_.bigImageShowed() || !novel) return;
    if (MyGameManager::instance) MyGameManager::instance->selectNovelInUI(novel);
    if (episodeInfo) episodeInfo->gameObject().setActive(true);
    if (animateImage) animateImage->gameObject().setActive(true);
    if (upscsleIcon) upscsleIcon->sprite = novel->Sprite();
    if (episodeInfo) episodeInfo->prepareWith(novel);
    panel_.opened(novel, sourceTrans);
    if (sourceTrans) sourceTrans->gameObject().setActive(false);
    // The details and the close button stay hidden until the picture lands; animationCompleted()
    // brings them in.
    if (infoGameObject) infoGameObject->setActive(false);
    if (closeButton) closeButton->setActive(false);
    if (animateImage)
        animateImage->AnimateToBigFrom(
            sourceTrans ? SelectEpisodeUI_AnimateImage::canvasPosition(sourceTrans->gameObject()) : Vec3{});
    engine().tweens().restartById("1");
}

// Both flights end here, and panel_ tells them apart: an open panel means the picture reached the
// centre, a closed one that it is back on its tile.
void SelectEpisodesUI1::animationCompleted() {
    if (animateImage) animateImage->gameObject().setActive(false);
    if (panel_.bigImageShowed()) {
        // The fades are restarted before the panel is activated, so it does not appear for a frame
        // at the alpha left from the previous opening.
        engine().tweens().restartById("fadein");
        if (infoGameObject) infoGameObject->setActive(true);
        if (closeButton) closeButton->setActive(true);
        return;
    }
    if (episodeInfo) episodeInfo->gameObject().setActive(false);
    if (Image* tile = panel_.lastSelectedImage()) tile->gameObject().setActive(true);
}

void SelectEpisodesUI1::closeTaped() {
    if (!panel_.bigImageShowed()) return;
    if (animateImage) animateImage->gameObject().setActive(true);
    if (infoGameObject) infoGameObject->setActive(false);
    if (closeButton) closeButton->setActive(false);
    // The panel is marked closed before the flight back begins, because animationCompleted() reads
    // that mark to decide whether to show the details or the tile.
    panel_.closed();
    if (animateImage) animateImage->AnimateToSmall();
    engine().tweens().restartById("2");
}

// A restart skips the checks below and goes straight to startGame(). Otherwise the order matters:
// a finished novel and one waiting for new episodes are turned away before a key is considered, so
// no key is spent where there is nothing to play.
void SelectEpisodesUI1::playTaped(bool restart) {
    panel_.playing(restart);
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    if (!restart) {
        if (manager->isEndOfCurrentNovel()) {
            alert("Внимание", "nov_completed", false, nullptr);
            return;
        }
        if (manager->isWaitNewSerias()) {
            alert("Внимание", "nov_commin", false, nullptr);
            return;
        }
        if (manager->needKeyForCurrentEpisodeNovel()) {
            SocialManager* account = MyGameManager::account();
            // With no account or no keys left, nothing starts.
            if (!account || account->keysCount() <= 0) return;
            spendKeyAndStart();
            return;
        }
    }
    startGame();
}

// A paid episode opens only on a key the server has taken; while it cannot be reached the menu says
// why it waits and asks again once the server is back.
void SelectEpisodesUI1::spendKeyAndStart() {
    SocialManager* account = MyGameManager::account();
    if (!account || waitingForKey_) return;
    // Set until the server answers, so tapping play again meanwhile does not spend a second key.
    waitingForKey_ = true;
    account->spendKey(guarded(lifetime(), [this](bool confirmed) {
        // Cleared before the retry routine starts, since spendKeyWhenBack() comes back through
        // spendKeyAndStart(), which would return at once with the flag still set.
        waitingForKey_ = false;
        if (confirmed) {
            // The payment is recorded before the start, and a start that then stops for lack of
            // network does not undo it.
            if (MyGameManager::instance) MyGameManager::instance->updateLastPayedEpisode();
            startGame();
            return;
        }
        alert("Внимание", "key_wait", false, nullptr);
        startRoutine(spendKeyWhenBack());
    }));
}

// Looks at the network every networkRetrySeconds. If the checks give up, up, down, up, the key is
// asked for again after the fourth; while they keep giving up, the loop goes on waiting.
Routine SelectEpisodesUI1::spendKeyWhenBack() {
    // Back means down and then up again: a server that answered and refused is not asked in a loop.
    bool wasDown = false;
    for (;;) {
        co_await WaitSeconds{networkRetrySeconds};
        if (!networkReachable())
            wasDown = true;
        else if (wasDown)
            break;
    }
    if (AlertManager::instance) AlertManager::instance->hideInternetAlert();
    spendKeyAndStart();
}

// Resuming has no flight and no detail panel: the novel is made current in panel_ and in the
// manager, then goes through the same checks as the play button.
void SelectEpisodesUI1::resumeLastTaped() {
    if (!catalogue_.lastSelectedInfo()) return;
    panel_.chosen(catalogue_.lastSelectedInfo());
    if (MyGameManager::instance) MyGameManager::instance->selectNovelInUI(panel_.currentSelectedInfo());
    playTaped(false);
}

void SelectEpisodesUI1::startGame() {
    // Checked again here because the network may have gone since the menu opened. Stopping before
    // the volume drops and the screen darkens leaves the menu usable under the alert.
    if (!networkReachable()) {
        internetAlert();
        return;
    }
    MyGameManager* manager = MyGameManager::instance;
    if (!manager || !panel_.currentSelectedInfo()) return;
    masterVolume(true);
    // Novel and restart mode are copied now, so a change in panel_ during the fade does not alter
    // what is prepared.
    auto prepare = guarded(lifetime(), [this, manager, novel = panel_.currentSelectedInfo(),
                                        restart = panel_.currnetRestartMode()] {
        manager->prepareGameForNovel(*novel, restart, openStoryWhenPrepared());
    });
    if (manager->fade)
        manager->fade->MakeAllBlack(true, prepare);
    else
        prepare();
}

// Enlarges the resume poster in step with a pull beyond offset 1. With an offset of 1.1, content
// 2000 high and a poster 500 high, the scale is 1 + 0.1 * 2000 / 500 / 5 = 1.08.
void SelectEpisodesUI1::scrolledScroll(float offset) {
    if (!lastNovelSprite) return;
    Transform& poster = lastNovelSprite->transform();
    if (offset > 1) {
        bigImageWasScaled_ = true;
        const RectTransform* posterRect = lastNovelSprite->gameObject().rectTransform();
        const float posterHeight = posterRect ? posterRect->sizeDelta.y : 0;
        const float contentHeight =
            contentTrans && contentTrans->rectTransform() ? contentTrans->rectTransform()->sizeDelta.y : 0;
        // The height is a divisor below, so a poster without one keeps its present scale.
        if (posterHeight <= 0) return;
        const float scale = 1 + (offset - 1) * contentHeight / posterHeight / 5;
        poster.setLocalScale({scale, scale, 1});
        return;
    }
    // The flag limits the reset to the first scroll event after a pull; ordinary scrolling leaves
    // the poster's transform untouched.
    if (bigImageWasScaled_) {
        poster.setLocalScale({1, 1, 1});
        bigImageWasScaled_ = false;
    }
}

void SelectEpisodesUI1::topMenuButtonTaped(int code) {
    if (MyGameManager::instance) MyGameManager::instance->topMenuButtonTaped(code);
}

} // namespace amorelle
