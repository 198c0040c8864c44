#pragma once

#include "platform/Signal.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

class DialogueGraph;
class EpisodeData;
class HeroPerson;
class Person;
class Sprite;
class fade;

// What the story reads of the episode it plays. The game's resource manager answers in the game; the
// story knows nothing of how the episode was downloaded or loaded.
class StoryContent {
public:
    virtual ~StoryContent() = default;
    // None when the episode could not be loaded.
    virtual std::shared_ptr<DialogueGraph> graph() const = 0;
    virtual std::shared_ptr<HeroPerson> heroine() const = 0;
    // The person under the id (the heroine for an id the episode does not have), or none.
    virtual std::shared_ptr<Person> person(int32_t id) const = 0;
    // The episode's text for a key in the chosen language; the key itself when there is no table.
    virtual std::string text(const std::string& key) const = 0;
    // A background picture, or none when it cannot be had; a newer request replaces one in flight.
    virtual void background(const std::string& name, std::function<void(std::shared_ptr<Sprite>)> done) = 0;
};

// The player's crystals as the story spends them on paid options.
class StoryWallet {
public:
    virtual ~StoryWallet() = default;
    virtual int32_t balance() const = 0;
    // Whether the paid options of the question under this key still have to be bought.
    virtual bool needsPayment(const std::string& questionKey) const = 0;
    // Takes the price and records the question's options as bought.
    virtual void pay(const std::string& questionKey, int32_t price) = 0;
    // The balance is below a price the player chose: the game's prompt to get more.
    virtual void tooFew(int32_t price) = 0;
    // Raised after every change of the balance, so its displays follow; none while there is no balance.
    virtual Signal<>* balanceChanged() = 0;
};

// The game around the story: the screen's fade, the scenes it leads to and the overlays it opens.
class StoryHost {
public:
    virtual ~StoryHost() = default;
    // The full-screen fade that lives through the whole run, or none.
    virtual class fade* screenFade() = 0;
    // Prepares the named episode (n1, ep2) from content already loaded, the progress started over.
    virtual void prepareEpisode(const std::string& novelName, const std::string& episodeName,
                                std::function<void(bool)> done) = 0;
    virtual void leaveToMenu() = 0;
    // The episode was played to its end: counted, and the ending scene shown.
    virtual void finishEpisode() = 0;
    // The appearance editor offering these clothes (all, when none are named).
    virtual void openClothesEditor(std::vector<int32_t> clothes) = 0;
    // Whether the player came back from the editor the story opened.
    virtual bool clothesEditorDone() const = 0;
    // A top bar button the story does not handle itself (0 settings, 7 crystals, ...).
    virtual void topBarButton(int code) = 0;
    // The item overlay (using or getting it); done when it is closed.
    virtual void showItem(bool use, const std::string& itemId, std::function<void(bool)> done) = 0;
    // An interstitial ad; false when there is no ad service, and done is not called.
    virtual bool showVideoAd(std::function<void(bool)> done) = 0;
    // A problem report at a node and line of the current episode; false when it cannot be sent.
    virtual bool reportProblem(int32_t node, int32_t line) = 0;
    virtual void showInternetAlert() = 0;
};

// Where the story keeps what the player did in the episode being played: the node and line reached,
// the stage, the story's parameters and the heroine's look. The game keeps one progress record for the
// episode it prepared.
class StoryProgress {
public:
    virtual ~StoryProgress() = default;
    // None when nothing is being kept: the story then plays on and remembers nothing.
    virtual EpisodeData* record() = 0;
};

// The music and effects the story asks for, by the names the content gives them.
class StorySound {
public:
    virtual ~StorySound() = default;
    // The episode's own music, from where it was.
    virtual void playEpisodeMusic() = 0;
    // Every sound down (to silence) or back up, faded.
    virtual void masterVolumeAnimate(bool toLow) = 0;
    virtual void playBGMusic(std::string_view name) = 0;
    virtual void playSoundWithName(std::string_view name) = 0;
};

// What a story scene is handed where it is built. Any of them may be missing (the stage alone in a
// test): the story then goes on as if offline, with the keys for texts, silent, remembering nothing.
struct StoryServices {
    StoryHost* host = nullptr;
    StoryContent* content = nullptr;
    StoryWallet* wallet = nullptr;
    StoryProgress* progress = nullptr;
    StorySound* sound = nullptr;

    EpisodeData* record() const { return progress ? progress->record() : nullptr; }
};

} // namespace amorelle
