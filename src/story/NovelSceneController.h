#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"
#include "story/DialogueGraph.h"
#include "story/DialogueReplica.h"
#include "story/LineHistory.h"
#include "story/ReadingRecord.h"
#include "story/StoryServices.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace amorelle {

class BG_Mover;
class CharacterControl;
class Character_HERO;
class SpriteRenderer;
class StoryPacer;
class TextDisplay;

// The story scene's controller: walks the episode's dialogue graph node by node and turns each node
// into a line, a choice, a branch or a stage action, records the resume point after every step, and
// rebuilds the stage from the progress record whenever the screen is black before something is shown.
class NovelSceneController : public Component {
public:
    // Set in the scene.
    TextDisplay* textDisplay = nullptr;
    Character_HERO* HeroCHar = nullptr;
    CharacterControl* LeftChar = nullptr;
    CharacterControl* RightChar = nullptr;
    BG_Mover* bgMover = nullptr;
    std::shared_ptr<DialogueGraph> dialGraph;
    // None after the graph has ended.
    const BaseNodeInfo* currentINfo = nullptr;
    // In a line node, the index of the next line to show.
    int currentIndexInfo = 0;
    SpriteRenderer* bgSprite = nullptr;
    // The episode is over or the player is leaving: nothing more is dispatched and taps are ignored.
    bool ended = false;
    // A fade pause is running.
    bool onPause = false;
    // A music change was met while black: the next stage rebuild keeps it.
    bool cMusic = false;
    // Set in the scene: whether the device has a network connection; none counts as connected.
    std::function<bool()> isNetworkReachable;
    // Set in the scene: the novel's read lines and this episode's number. Without a record nothing
    // counts as read, so skip stops at the first line.
    std::unique_ptr<ReadingRecord> reading;
    int32_t readingEpisode = 0;
    // Set in the scene: skip and auto.
    StoryPacer* pacer = nullptr;
    // Set in the scene: the game around the story, the episode's content, the player's crystals, the
    // progress record and the sound.
    StoryServices services;

    // The episode's progress record, or none.
    EpisodeData* progress() const { return services.record(); }

    virtual void getNovelInfo();
    virtual void prepare();
    virtual void getNextInfo(int index);
    virtual void screenTaped();
    void getNextInfo() { getNextInfo(0); }

    void startEpisode();
    void getFirstInfo();
    // The full-screen tap area.
    void screen_taped() { screenTaped(); }
    // The top bar: 1 home, 4 clothes, 6 problem report, anything else to the game manager (0 settings).
    void topMenuButtonTaped(int code);
    // Whether a tap may be taken now: nothing is moving, fading or pausing.
    bool CanITouchThis() const;
    // A line is on screen and a tap would go on from it.
    bool waitsForTapOnLine() const;

protected:
    void awake() override;
    void start() override { startEpisode(); }

    void makeActionForCurrentInfo();
    // The current node's own step, whatever the screen shows.
    void dispatchCurrentNode();

private:
    // Each action type's playback works the stage through the controller.
    friend struct ActionPlayback;

    void makeAction(const DialogueActionInfo& action);
    void showChoice(const DialogueCaseInfo& choice);
    void variantPicked(const DialogueCaseInfo& choice, bool needPay, int index);
    void showReplica(int32_t personId, const std::string& textKey, DialogueEmotion emotion);
    void showNextLine(const DialogueInfo& line);
    void wantPicturesAhead();
    // A line of the episode's text table in the interface language.
    std::string lineText(const std::string& textKey) const;
    // The line or question on screen again in the newly chosen language.
    void showLineInNewLanguage();
    void hidePersons();
    void changeBGMusic(const std::string& music);
    void changeBg(const std::string& name, float position, std::function<void()> done);
    void updateCharacterBGAndMusic(std::function<void(bool)> done);
    void unfadeAndStart();
    void unfadeAndShow();
    void reportProblem();
    // Opens the editor offering these clothes (all, when none are named), keeping the list as given.
    void showClothesChange(const std::string& parameter, std::vector<int32_t> clothes);
    void changeBackground(const std::string& name, float position);
    void fadePause(float holdSeconds);
    Routine holdThenClear(float holdSeconds);
    Routine dispatchOnceClear();
    // A continuation that only runs while this controller is alive.
    std::function<void()> goOn();
    // A parameter that does not parse is a content error: logged with its node, and the action is
    // skipped so the story goes on.
    void skipUnparsed(const DialogueActionInfo& action, std::string_view why);
    void stopUnplayable(std::string_view why);
    // Into the backlog and the read marks; an unread line or a question ends a skip.
    void noteShown(ShownLine shown);
    void stopSkip();

    LineNumbers lineNumbers_;

    Signal<int>::ScopedConnection languageChanged_;

protected:
    class fade* screenFade() const {
        return services.host ? services.host->screenFade() : nullptr;
    }
    bool screenIsBlack() const;
    // Black and not yet on the way back: the stage is not in place.
    bool stageHidden() const;
};

} // namespace amorelle
