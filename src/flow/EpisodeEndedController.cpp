/*
 * Decides at the end of an episode whether to ask for a rating, and takes the player back to the
 * menu. The rating check runs once in start, while buttonClicked goes either straight back or
 * through the reward request, whose answer leads to the same return.
 */
#include "flow/EpisodeEndedController.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/Lifetime.h"
#include "platform/SettingsStore.h"
#include "server/SocialManager.h"

namespace amorelle {
namespace {

void backToMenu() {
    MyGameManager::instance->closeAdditiveScene(sceneNames::episodeEnded);
    MyGameManager::instance->loadMainMenu();
}

} // namespace

bool EpisodeEndedController::ratingRequestDue(int nextEpisode) {
    // The counter names the next episode, so 2 means the first was just finished and 4 the third.
    // Other values have no key and ask for nothing.
    const char* key = nextEpisode == 2 ? "rateUS_1" : nextEpisode == 4 ? "rateUS_3" : nullptr;
    SettingsStore& settings = SettingsStore::shared();
    if (!key || settings.getInt(key) != 0) return false;
    // A nonzero value marks the request as made, and saving at once keeps it from coming due again
    // after a restart.
    settings.setInt(key, 2);
    settings.save();
    return true;
}

void EpisodeEndedController::start() {
    MyGameManager* manager = MyGameManager::instance;
    const IntSaveData* counter = manager ? manager->novelState().currentlastEpNum() : nullptr;
    if (!counter) return;
    if (ratingRequestDue(counter->data()) && rateUS) rateUS();
}

void EpisodeEndedController::buttonClicked(int code) {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    // Without an account manager no reward can be asked for, so every button acts as 0.
    if (code == 0 || !manager->socialManager) {
        backToMenu();
        return;
    }
    manager->showOrHideSimpleLoader(true);
    // Back to the menu whatever the advertisement did.
    manager->socialManager->getRewardWithType(RewardEnum::EpisodeEnded, guarded(lifetime(), [](bool) {
                                                  MyGameManager::instance->showOrHideSimpleLoader(false);
                                                  backToMenu();
                                              }));
}

} // namespace amorelle
