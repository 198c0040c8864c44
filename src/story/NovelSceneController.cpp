/*
 * Plays an episode by walking its dialogue graph: makeActionForCurrentInfo decides what the black
 * screen allows, dispatchCurrentNode hands the node to the code for its kind, and getNextInfo
 * moves the cursor and starts the round again. The chain runs by itself until a line waits for a
 * tap, a choice for a pick, or a fade, pan or host screen for its callback. currentINfo and
 * currentIndexInfo hold the place in the story and are copied to progress() for a later resume.
 * Once ended is set, no further node is dispatched.
 */
#include "story/NovelSceneController.h"

#include "persistence/EpisodeData.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "story/ActionParameter.h"
#include "story/BG_Mover.h"
#include "story/CharacterControl.h"
#include "story/Character_HERO.h"
#include "story/Fade.h"
#include "story/StoryPacer.h"
#include "story/HeroPerson.h"
#include "story/TextDisplay.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace amorelle {

// Stays true through both fades, until the screen is fully clear; a scene without a fade is never
// black.
bool NovelSceneController::screenIsBlack() const {
    const class fade* black = screenFade();
    return black && black->Faded();
}

// Turns false as soon as clearing begins. So screenIsBlack() without stageHidden() means that the
// stage is fading in, a state makeActionForCurrentInfo treats separately.
bool NovelSceneController::stageHidden() const {
    const class fade* black = screenFade();
    return black && black->Faded() && !black->clearing();
}

// The callback is bound to this component's lifetime, because fades and picture loads may finish
// after it is gone.
std::function<void()> NovelSceneController::goOn() {
    return guarded(lifetime(), [this] { getNextInfo(0); });
}

void NovelSceneController::skipUnparsed(const DialogueActionInfo& action, std::string_view why) {
    Log::error("node " + std::to_string(action.nodeId) + ": action parameter \"" + action.StringParametr +
               "\" " + std::string(why) + "; the action is skipped");
    getNextInfo(0);
}

void NovelSceneController::startEpisode() {
    if (services.sound) {
        services.sound->playEpisodeMusic();
        services.sound->masterVolumeAnimate(false);
    }
    // Loads the graph and places the cursor; prepare() then plays the node found there, so the two
    // cannot be swapped.
    getNovelInfo();
    prepare();
}

void NovelSceneController::getNovelInfo() {
    if (services.content) {
        LeftChar->UpdateCharacterWithPerson(services.content->heroine(), false);
        dialGraph = services.content->graph();
    }
    if (!dialGraph) {
        Log::error("NovelSceneController: no dialogue graph is loaded; the story cannot start");
        ended = true;
        return;
    }
    // A negative index, used here when there is no record, makes restartGraph begin at startIndex.
    dialGraph->restartGraph(progress() ? progress()->getLastNodeIndex() : -1);
    // The record holds the index of the line last shown, not of the next one. If replicas[2] was
    // on screen, the counter starts at 2 and that line is shown again.
    currentIndexInfo = progress() ? progress()->getLastNodeCounter() : 0;
    lineNumbers_ = LineNumbers::of(*dialGraph);
    // From the first line the backlog starts empty; a resume brings back what was shown before.
    const BaseNodeInfo* first = dialGraph->getCurrentNode();
    // A resume at the very first line also counts as a start: nothing before it could be in the
    // backlog.
    const bool fromStart = !first || (first->nodeId == dialGraph->startIndex && currentIndexInfo == 0);
    if (reading && !fromStart)
        textDisplay->history().resume(readingEpisode, reading->historyEpisode(), reading->history());
    else
        textDisplay->history().restart(readingEpisode);
}

void NovelSceneController::stopSkip() {
    if (pacer) pacer->stopSkip();
}

// Puts what was just shown into the backlog and saves it with the reading record. Lines also count
// as read here; questions and answers enter the backlog only.
void NovelSceneController::noteShown(ShownLine shown) {
    textDisplay->history().add(shown);
    if (shown.kind == ShownLine::Kind::Line) {
        const std::optional<int> number = lineNumbers_.number(shown.node, shown.index);
        // Asked before markRead below, which would otherwise make every line look read and let
        // skipping run through new text. A line without a number, or a run without a reading
        // record, ends skipping too.
        if (!reading || !number || !reading->isRead(readingEpisode, *number)) stopSkip();
        if (reading && number) reading->markRead(readingEpisode, *number, lineNumbers_.total());
    }
    if (!reading) return;
    reading->keepHistory(textDisplay->history());
    reading->save();
}

void NovelSceneController::prepare() {
    // Null when the left figure is of another class, so the users of HeroCHar test it first.
    HeroCHar = dynamic_cast<Character_HERO*>(LeftChar);
    getFirstInfo();
}

void NovelSceneController::getFirstInfo() {
    if (!dialGraph) return;
    currentINfo = dialGraph->getCurrentNode();
    if (!currentINfo) {
        stopUnplayable("the graph has no node to start at");
        return;
    }
    makeActionForCurrentInfo();
}

// Content that leads nowhere is not an ending: the episode is neither counted nor reported, the
// resume point stays where it was, and the player is taken back to the menu instead of a black stage.
void NovelSceneController::stopUnplayable(std::string_view why) {
    Log::error("NovelSceneController: " + std::string(why) + "; the story goes back to the menu");
    // Set before the host is called, so a callback arriving while the menu opens dispatches
    // nothing.
    ended = true;
    if (services.host) services.host->leaveToMenu();
}

// The gate before each node. On a hidden stage, a line or choice lifts the black and an action
// follows its whileBlack rule; while the stage fades in, some actions wait; otherwise the node is
// dispatched at once. It may run twice for one node, since the waiting paths come back here when
// the screen is clear.
void NovelSceneController::makeActionForCurrentInfo() {
    if (ended || !currentINfo) return;
    const auto* action = currentINfo->kind() == NodeKind::Action
                             ? static_cast<const DialogueActionInfo*>(currentINfo)
                             : nullptr;
    if (stageHidden()) {
        const NodeKind kind = currentINfo->kind();
        if (kind == NodeKind::Line || kind == NodeKind::Choice) {
            unfadeAndShow();
            return;
        }
        if (const ActionTypeInfo* info = action ? actionTypeInfo(action->actionType) : nullptr) {
            switch (info->whileBlack) {
            case WhileBlack::LiftsTheBlack:
                // Comes back to this method after the fade, with the stage no longer hidden, and
                // then reaches the dispatch.
                unfadeAndStart();
                return;
            case WhileBlack::DoneBackFromTheEditor:
                // The editor has already been used for this node, so the story steps past it;
                // opening it again would loop.
                if (services.host && services.host->clothesEditorDone()) {
                    getNextInfo(0);
                    return;
                }
                break;
            case WhileBlack::PlaysBehind:
                break;
            }
            // This action sets the music itself. The flag makes the next stage rebuild leave the
            // music alone instead of starting the recorded track over it.
            if (info->leaves == StagePart::Music) cMusic = true;
        }
    } else if (screenIsBlack() && action) {
        // The stage is fading in: an action that works it waits until it is all there.
        const ActionTypeInfo* info = actionTypeInfo(action->actionType);
        if (info && info->whileBlack == WhileBlack::LiftsTheBlack) {
            startRoutine(dispatchOnceClear());
            return;
        }
    }
    dispatchCurrentNode();
}

// Watches the fade frame by frame instead of asking it for a response: MakeAllBlack(false, ...)
// during clearing finds the direction already set and answers at once, before the screen is clear.
Routine NovelSceneController::dispatchOnceClear() {
    while (screenIsBlack()) co_await NextFrame{};
    makeActionForCurrentInfo();
}

// Plays the current node without looking at the black screen. Callers must have checked that
// currentINfo is set; the casts below rely on kind() matching the node's class.
void NovelSceneController::dispatchCurrentNode() {
    const auto* action = currentINfo->kind() == NodeKind::Action
                             ? static_cast<const DialogueActionInfo*>(currentINfo)
                             : nullptr;
    switch (currentINfo->kind()) {
    case NodeKind::Action:
        makeAction(*action);
        break;
    case NodeKind::Line:
        showNextLine(static_cast<const DialogueInfo&>(*currentINfo));
        break;
    case NodeKind::Choice:
        showChoice(static_cast<const DialogueCaseInfo&>(*currentINfo));
        break;
    case NodeKind::Branch: {
        const auto& branch = static_cast<const DialogueKeyOutsInfo&>(*currentINfo);
        // A branch shows nothing and moves straight on. A missing value counts as 0; for a keyable
        // branch, getOutNodeForKey matches the value against the conditions, otherwise the value
        // itself is the out index.
        getNextInfo(progress() ? progress()->getValueForKey(branch.key, 0) : 0);
        break;
    }
    }
}

// A line index at or past the end (the content changed under a saved game) moves on as the tap
// after the last line would.
void NovelSceneController::showNextLine(const DialogueInfo& line) {
    // With three replicas the valid indexes are 0 to 2, so a counter of 3 leaves the node.
    if (currentIndexInfo < 0 || currentIndexInfo >= static_cast<int>(line.replicas.size())) {
        getNextInfo(0);
        return;
    }
    const DialogueReplica& replica = line.replicas[static_cast<size_t>(currentIndexInfo)];
    showReplica(line.personId, replica.replicaTex, replica.emotion);
    // The history and the record take the index of the line on screen, so both come before the
    // increment.
    noteShown({ShownLine::Kind::Line, line.nodeId, currentIndexInfo});
    if (progress()) progress()->updateLastNode_count(currentIndexInfo);
    // From here the counter points one past the shown line; wantPicturesAhead and
    // showLineInNewLanguage subtract 1 to get back to it.
    ++currentIndexInfo;
    wantPicturesAhead();
}

// Figures and faces are decoded when first wanted: the line just shown and the next few down every
// path from it ask for theirs now, so each is decoded before its line shows and no tap waits for one.
void NovelSceneController::wantPicturesAhead() {
    constexpr int linesAhead = 8;
    if (!services.content) return;
    // One budget for all paths together, walked breadth first. If the current node still has 3
    // lines, counting the one shown, 5 remain to be shared by the nodes after it.
    int budget = linesAhead;
    std::vector<std::pair<const BaseNodeInfo*, size_t>> frontier{
        {currentINfo, static_cast<size_t>(currentIndexInfo - 1)}};
    std::unordered_set<int32_t> seen{currentINfo->nodeId};
    for (size_t at = 0; at < frontier.size() && budget > 0; ++at) {
        // A copy, not a reference: the push_back below may move the vector's contents.
        const auto [node, firstLine] = frontier[at];
        if (node->kind() == NodeKind::Line) {
            const auto& line = static_cast<const DialogueInfo&>(*node);
            const std::shared_ptr<Person> person =
                line.personId < 0 ? nullptr : services.content->person(line.personId);
            // The same split as in showReplica: persons from 2 up stand on the right, the heroine
            // on the left.
            const CharacterControl* presenter = line.personId >= 2 ? RightChar : LeftChar;
            if (person && person->sprite) person->sprite->texture()->wantPixels();
            // Each line uses up budget, even one that needs no face. Nodes of other kinds cost
            // nothing.
            for (size_t i = firstLine; i < line.replicas.size() && budget > 0; ++i, --budget)
                if (person && presenter && line.replicas[i].emotion != DialogueEmotion::Default)
                    if (auto face = presenter->faceFor(*person, line.replicas[i].emotion))
                        face->texture()->wantPixels();
        }
        // Going by seen ids keeps a looping graph from being walked forever, and a node reached by
        // two paths is looked at once. Outs below 0 are endings.
        for (const int32_t out : node->outNodesids)
            if (out >= 0 && seen.insert(out).second)
                if (const BaseNodeInfo* next = dialGraph->findNode(out)) frontier.push_back({next, 0});
    }
}

void NovelSceneController::hidePersons() {
    LeftChar->showHidePerson(false);
    RightChar->showHidePerson(false);
}

// Takes the text off the screen, reads the parameter once for all handlers, and lets the action
// table pick the ActionPlayback function to run.
void NovelSceneController::makeAction(const DialogueActionInfo& action) {
    textDisplay->needShow = false;
    textDisplay->unshowTextView();
    const Result<ActionArguments> read = readActionParameter(action.actionType, action.StringParametr);
    if (!read) {
        skipUnparsed(action, read.error());
        return;
    }
    actionTypeInfo(action.actionType)->play(*this, action, *read);
}

// Like this one, a handler keeps the story moving by calling getNextInfo, at once or from a
// callback. One path must lead there exactly once: without it the story stands still, and a second
// call would skip a node.
void ActionPlayback::goOn(NovelSceneController& story, const DialogueActionInfo&, const ActionArguments&) {
    story.getNextInfo(0);
}

void ActionPlayback::changeBackground(NovelSceneController& story, const DialogueActionInfo&,
                                      const ActionArguments& arguments) {
    story.changeBackground(arguments.name, arguments.numbers.empty() ? 0 : arguments.numbers.front());
}

void ActionPlayback::openClothesEditor(NovelSceneController& story, const DialogueActionInfo& action,
                                       const ActionArguments& arguments) {
    // The player's own step: skipping ends here.
    story.stopSkip();
    // No getNextInfo here: the node stays current while the editor is open, and
    // makeActionForCurrentInfo steps past it when the host reports the editor done. The raw
    // parameter text goes along because it is what the record stores.
    story.showClothesChange(action.StringParametr, arguments.whole);
}

void ActionPlayback::putOnClothes(NovelSceneController& story, const DialogueActionInfo&,
                                  const ActionArguments& arguments) {
    // The figures leave before the change, so she comes back with a later line already dressed.
    story.hidePersons();
    if (!arguments.whole.empty() && story.HeroCHar) story.HeroCHar->changeClothes(arguments.whole.front());
    story.getNextInfo(0);
}

void ActionPlayback::playSound(NovelSceneController& story, const DialogueActionInfo&,
                               const ActionArguments& arguments) {
    if (story.services.sound) story.services.sound->playSoundWithName(arguments.name);
    story.getNextInfo(0);
}

void ActionPlayback::changeMusic(NovelSceneController& story, const DialogueActionInfo&,
                                 const ActionArguments& arguments) {
    story.changeBGMusic(arguments.name);
    story.getNextInfo(0);
}

void ActionPlayback::pan(NovelSceneController& story, const DialogueActionInfo&,
                         const ActionArguments& arguments) {
    story.hidePersons();
    // Without any positions there is no move whose end could carry the story on.
    if (arguments.numbers.empty()) {
        story.getNextInfo(0);
        return;
    }
    story.bgMover->doMove(arguments.numbers,
                          guarded(story.lifetime(), [&story](bool) { story.getNextInfo(0); }));
}

void ActionPlayback::showItem(NovelSceneController& story, const DialogueActionInfo& action,
                              const ActionArguments& arguments) {
    story.stopSkip();
    if (!story.services.host) {
        story.getNextInfo(0);
        return;
    }
    // Both item actions share this handler; the flag tells the host whether the item is used. The
    // result passed to the callback is ignored, so the story goes on either way.
    story.services.host->showItem(action.actionType == ActionType::UseItem, arguments.name,
                                  guarded(story.lifetime(), [&story](bool) { story.getNextInfo(0); }));
}

void ActionPlayback::fadePause(NovelSceneController& story, const DialogueActionInfo&,
                               const ActionArguments& arguments) {
    story.hidePersons();
    // The hold lasts 0.3 s unless the action gives a time. With durat at 0.5 and a clear screen at
    // the start, the whole pause takes 0.5 + 0.3 + 0.5 = 1.3 s.
    story.fadePause(arguments.numbers.empty() ? 0.3f : arguments.numbers.front());
}

void ActionPlayback::showAd(NovelSceneController& story, const DialogueActionInfo&, const ActionArguments&) {
    story.stopSkip();
    // When the host returns true, its callback carries the story on; when it returns false, the
    // call below does. Falling through after true would advance twice.
    if (story.services.host &&
        story.services.host->showVideoAd(guarded(story.lifetime(), [&story](bool) { story.getNextInfo(0); })))
        return;
    story.getNextInfo(0);
}

void ActionPlayback::setParameter(NovelSceneController& story, const DialogueActionInfo&,
                                  const ActionArguments& arguments) {
    if (EpisodeData* record = story.progress())
        record->setValueForKey(arguments.name, arguments.whole.front());
    story.getNextInfo(0);
}

void ActionPlayback::changeParameter(NovelSceneController& story, const DialogueActionInfo&,
                                     const ActionArguments& arguments) {
    if (EpisodeData* record = story.progress()) {
        // A parameter not yet recorded counts from 0: a change of 2 gives 2, and with 3 stored it
        // gives 5.
        const int32_t value = record->getValueForKey(arguments.name, 0) + arguments.whole.front();
        record->setValueForKey(arguments.name, value);
        story.textDisplay->showDelta(arguments.name, value);
    }
    story.getNextInfo(0);
}

void NovelSceneController::changeBackground(const std::string& name, float position) {
    hidePersons();
    class fade* black = screenFade();
    // stageHidden() is true only when there is a fade, so black is not null in this branch.
    if (stageHidden()) {
        // Nothing is seen yet: record it, and the rebuild puts it up; the story goes on as it fades in.
        if (progress()) {
            progress()->updateLastBackground(name);
            progress()->updateLastBGPosition(position);
        }
        // Must follow the two record updates: the rebuild takes the background's name and position
        // from the record, not from this call.
        updateCharacterBGAndMusic(guarded(lifetime(), [this, black](bool) {
            black->MakeAllBlack(false, nullptr);
            getNextInfo(0);
        }));
        return;
    }
    if (!black) {
        bgMover->moveTo(BG_Position::Centred, false);
        changeBg(name, position, goOn());
        return;
    }
    // On a visible stage the steps are chained by callbacks: go black, centre and swap the picture
    // unseen, clear, and only then play the next node.
    black->MakeAllBlack(true, guarded(lifetime(), [this, black, name, position] {
                            bgMover->moveTo(BG_Position::Centred, false);
                            changeBg(name, position, guarded(lifetime(), [this, black] {
                                         black->MakeAllBlack(false, goOn());
                                     }));
                        }));
}

void NovelSceneController::fadePause(float holdSeconds) {
    // Blocks taps for the whole pause, which matters most when there is no fade to block them.
    onPause = true;
    class fade* black = screenFade();
    if (!black) {
        startRoutine(holdThenClear(holdSeconds));
        return;
    }
    black->MakeAllBlack(
        true, guarded(lifetime(), [this, holdSeconds] { startRoutine(holdThenClear(holdSeconds)); }));
}

Routine NovelSceneController::holdThenClear(float holdSeconds) {
    co_await WaitSeconds{holdSeconds};
    auto cleared = guarded(lifetime(), [this] {
        // Lifted before the next node plays, since that node may be a line that waits for a tap.
        onPause = false;
        getNextInfo(0);
    });
    if (class fade* black = screenFade())
        black->MakeAllBlack(false, cleared);
    else
        cleared();
}

// Only options that lead somewhere are offered; one whose out names no node would strand the player.
// A question left with no option at all goes on along its first out.
void NovelSceneController::showChoice(const DialogueCaseInfo& choice) {
    std::vector<DialogueCaseVariant> offered;
    // Maps a position on screen back to the option's own index. If option 1 of three leads
    // nowhere, this holds {0, 2}, and picking the second one shown gives 2. Outs, prices and the
    // stored answer all go by the own index.
    std::vector<int> offeredIndex;
    for (size_t i = 0; i < choice.caseVariants.size(); ++i) {
        if (!dialGraph->leadsToNode(choice, static_cast<int32_t>(i))) {
            Log::error("node " + std::to_string(choice.nodeId) + ": option " + std::to_string(i) +
                       " leads to no node and is not offered");
            continue;
        }
        offered.push_back(choice.caseVariants[i]);
        offeredIndex.push_back(static_cast<int>(i));
    }
    if (offered.empty()) {
        Log::error("node " + std::to_string(choice.nodeId) +
                   ": the choice has no option to offer; the story goes on");
        getNextInfo(0);
        return;
    }
    // Before the question goes up: a hurried bubble would be at rest before its options are set.
    stopSkip();
    // Person 0 puts the question in the heroine's thought bubble.
    showReplica(0, choice.textInfo, DialogueEmotion::Thinked);
    noteShown({ShownLine::Kind::Question, choice.nodeId, 0});
    bool needPay = false;
    if (choice.payVariants && services.wallet) needPay = services.wallet->needsPayment(choice.key);
    // The callback keeps a reference to choice, which lives in the graph, so the graph must stay
    // loaded and unchanged while the question is open. needPay is copied, so the pick is charged
    // by the state shown to the player.
    textDisplay->showVariants(
        offered, needPay, guarded(lifetime(), [this, &choice, needPay, offeredIndex](int picked) {
            const bool known = picked >= 0 && picked < static_cast<int>(offeredIndex.size());
            variantPicked(choice, needPay, known ? offeredIndex[static_cast<size_t>(picked)] : -1);
        }));
}

void NovelSceneController::variantPicked(const DialogueCaseInfo& choice, bool needPay, int index) {
    // Also catches the -1 that showChoice passes for an unknown pick. The cursor does not move, so
    // the question stays the current node.
    if (index < 0 || index >= static_cast<int>(choice.caseVariants.size())) {
        Log::error("node " + std::to_string(choice.nodeId) + ": option " + std::to_string(index) +
                   " does not exist");
        return;
    }
    const DialogueCaseVariant& option = choice.caseVariants[static_cast<size_t>(index)];
    // Payment depends on both the choice still being locked and this option being a paid one; a
    // free option of a paid choice costs nothing.
    if (needPay && choice.isPayedVariant(index)) {
        if (services.wallet) services.wallet->pay(choice.key, option.price);
    }
    if (progress()) {
        if (option.isReaction) {
            progress()->setValueForKey(option.reactParName,
                                       progress()->getValueForKey(option.reactParName, 0) +
                                           option.reactParDelta);
            textDisplay->showDelta(option.reactParName, option.reactParDelta);
        }
        // Storing the index under the choice's key lets a later branch on that key follow the
        // answer: after option 2, a branch that is not keyable takes out 2. It comes after the
        // reaction, so it wins if both use one name.
        progress()->setValueForKey(choice.key, index);
    }
    // Before getNextInfo, which may show and note the next line within the same call; the answer
    // would then stand after that line in the backlog.
    noteShown({ShownLine::Kind::Answer, choice.nodeId, index});
    getNextInfo(index);
}

// Lays out one line by speaker: the narrator in the centre with both figures hidden, persons from
// 2 up on the right, the heroine on the left as thought (0) or speech (1).
void NovelSceneController::showReplica(int32_t personId, const std::string& textKey,
                                       DialogueEmotion emotion) {
    const auto emotionNumber = static_cast<int32_t>(emotion);
    // The graph loader keeps emotion numbers it does not know, so a 7 can arrive here although the
    // faces end at 6.
    if (emotionNumber < 0 || emotionNumber > static_cast<int32_t>(DialogueEmotion::Thinked)) {
        Log::error("line \"" + textKey + "\": emotion " + std::to_string(emotionNumber) +
                   " is unknown; the default face is shown");
        emotion = DialogueEmotion::Default;
    }
    const std::string line = lineText(textKey);

    if (personId < 0) {
        // showTextFrom takes only a direction, so in each layout the text, name and bubble type
        // are set before it.
        textDisplay->nextBubleType = BubleType::Talk;
        textDisplay->nextDisplayString = line;
        textDisplay->nextDisplayPersonaName = "";
        textDisplay->showTextFrom(Direction::Center);
        hidePersons();
        return;
    }
    const std::shared_ptr<Person> person = services.content ? services.content->person(personId) : nullptr;
    textDisplay->nextDisplayString = line;
    textDisplay->nextDisplayPersonaName = person ? person->personName() : "";
    if (personId >= 2) {
        textDisplay->nextBubleType = BubleType::Talk;
        bgMover->moveTo(BG_Position::Left, true);
        // The person goes in before the emotion, because a face belongs to the person it is shown
        // on.
        RightChar->UpdateCharacterWithPerson(person);
        RightChar->UpdateCharacterWithEmotion(emotion);
        LeftChar->showHidePerson(false);
        RightChar->showHidePerson(true);
        textDisplay->showTextFrom(Direction::Right);
        return;
    }
    textDisplay->nextBubleType = personId == 0 ? BubleType::Think : BubleType::Talk;
    bgMover->moveTo(BG_Position::Right, true);
    textDisplay->showTextFrom(Direction::Left);
    // Only the face changes: the left figure has held the heroine since getNovelInfo.
    LeftChar->UpdateCharacterWithEmotion(emotion);
    LeftChar->showHidePerson(true);
    RightChar->showHidePerson(false);
}

std::string NovelSceneController::lineText(const std::string& textKey) const {
    // Without content the key itself is shown, which still lets the story be played through.
    return services.content ? services.content->text(textKey) : textKey;
}

void NovelSceneController::awake() {
    // The language can change in the settings over the story: what is on screen follows at once.
    languageChanged_ =
        Localization::instance().languageChanged.connect([this](int) { showLineInNewLanguage(); });
}

void NovelSceneController::showLineInNewLanguage() {
    if (!currentINfo || !textDisplay) return;
    if (currentINfo->kind() == NodeKind::Choice) {
        textDisplay->replaceShownLine(lineText(static_cast<const DialogueCaseInfo&>(*currentINfo).textInfo));
        return;
    }
    // Branches and actions have no text of their own to replace.
    if (currentINfo->kind() != NodeKind::Line) return;
    // The line shown is the one before the counter, which already points at the next.
    const auto& line = static_cast<const DialogueInfo&>(*currentINfo);
    // A counter of 2 means replicas[1] is on screen; a counter of 0 gives -1, as no line of this
    // node has been shown yet, and the range test drops it.
    const int shown = currentIndexInfo - 1;
    if (shown >= 0 && shown < static_cast<int>(line.replicas.size()))
        textDisplay->replaceShownLine(lineText(line.replicas[static_cast<size_t>(shown)].replicaTex));
}

// Stricter than fade::holdsPresses(): the veil lets presses through once it is half clear, but the
// story's own tap waits until the fade is over and nothing is moving.
bool NovelSceneController::CanITouchThis() const {
    return !onPause && !ended && !textDisplay->Paused() && !screenIsBlack() && !LeftChar->isAnimated() &&
           !RightChar->isAnimated() && !bgMover->isLocked();
}

// A choice is left by picking an option, so a tap on the screen counts only on a line.
bool NovelSceneController::waitsForTapOnLine() const {
    return currentINfo && currentINfo->kind() == NodeKind::Line && CanITouchThis();
}

// A tap while the line is being typed shows it whole; the next tap goes on.
void NovelSceneController::screenTaped() {
    if (!waitsForTapOnLine()) return;
    if (textDisplay->revealing()) {
        textDisplay->completeLine();
        return;
    }
    showNextLine(static_cast<const DialogueInfo&>(*currentINfo));
}

void NovelSceneController::changeBGMusic(const std::string& music) {
    // Recorded even when no sound service is there, since updateCharacterBGAndMusic reads the
    // track back from the record.
    if (progress()) progress()->updateLastBGMusic(music);
    if (services.sound) services.sound->playBGMusic(music);
}

// Puts up a background and then calls done. The record is updated when the picture arrives,
// together with the sprite, not when it is asked for.
void NovelSceneController::changeBg(const std::string& name, float position, std::function<void()> done) {
    auto shown =
        guarded(lifetime(), [this, name, position, done = std::move(done)](std::shared_ptr<Sprite> picture) {
            bgSprite->sprite = std::move(picture);
            if (progress()) progress()->updateLastBackground(name);
            // The offset comes after the picture is set, and done runs last, when the stage is
            // complete.
            bgMover->setBGOffset(position);
            done();
        });
    // Without content the callback still runs, with no picture; otherwise done would never be
    // called and the story would stop here.
    if (services.content)
        services.content->background(name, std::move(shown));
    else
        shown(nullptr);
}

// Rebuilds the stage from the record while it is still hidden: her look, the music, then the
// background, whose arrival calls done.
void NovelSceneController::updateCharacterBGAndMusic(std::function<void(bool)> done) {
    if (HeroCHar) HeroCHar->updateSkinFromSave();
    // Used up by one rebuild, so the next one restores the recorded track again.
    if (cMusic)
        cMusic = false;
    else
        changeBGMusic(progress() ? progress()->getLastBGMusic() : "");
    const std::string name = progress() ? progress()->getLastBG() : "";
    const float position = progress() ? progress()->getLastBGposition() : 0;
    changeBg(name, position, [done = std::move(done)] { done(true); });
}

// A line or a choice comes in with the stage while it fades in, so the player reads from the first
// frame the stage shows rather than half a second later; taps wait for the fade as always.
void NovelSceneController::unfadeAndShow() {
    updateCharacterBGAndMusic(guarded(lifetime(), [this](bool) {
        // The fade is there without a test, because only a hidden stage leads here.
        screenFade()->MakeAllBlack(false, nullptr);
        // Checked again because the picture may arrive after the player has left through the top
        // bar.
        if (!ended && currentINfo) dispatchCurrentNode();
    }));
}

void NovelSceneController::unfadeAndStart() {
    // Unlike unfadeAndShow, this waits for the fade to finish before the node plays. Going back
    // through makeActionForCurrentInfo checks ended and the screen again.
    updateCharacterBGAndMusic(guarded(lifetime(), [this](bool) {
        screenFade()->MakeAllBlack(false, guarded(lifetime(), [this] { makeActionForCurrentInfo(); }));
    }));
}

void NovelSceneController::showClothesChange(const std::string& parameter, std::vector<int32_t> clothes) {
    // An empty list is not recorded, so the last real offer stays available to the top menu.
    if (!clothes.empty() && progress()) progress()->updateLastClothes(parameter);
    if (services.host) services.host->openClothesEditor(std::move(clothes));
}

void NovelSceneController::topMenuButtonTaped(int code) {
    switch (code) {
    case 1:
        // Set before the host acts, so a fade or pan that ends later dispatches no further node.
        ended = true;
        if (services.host) services.host->topBarButton(code);
        return;
    case 4: {
        const std::string clothes = progress() ? progress()->getLastClothes() : "";
        // The record keeps the action's raw text, so it is parsed by the same rules as the action
        // itself.
        const Result<ActionArguments> read = readActionParameter(ActionType::ChangeClothes_scene, clothes);
        if (!read) {
            Log::error("stored clothes list \"" + clothes + "\" " + read.error());
            return;
        }
        // The wardrobe offers the story's last choice of clothes and what she wears now, which the story
        // may have put on her since (a raincoat for the rain); the editor opens on what she wears.
        std::vector<int32_t> offered = read->whole;
        // With 3 and 5 on offer and 7 worn, the editor gets 3, 5, 7; with 5 worn the list stays as
        // it is. -1 stands for nothing recorded and is not added, and an empty list stays empty.
        const int32_t wearing = progress() ? progress()->getValueForKey("clothesNum", -1) : -1;
        if (!offered.empty() && wearing >= 0 &&
            std::find(offered.begin(), offered.end(), wearing) == offered.end())
            offered.push_back(wearing);
        // The stored text is passed on unchanged, so the added worn number does not enter the
        // record.
        showClothesChange(clothes, std::move(offered));
        return;
    }
    case 6:
        reportProblem();
        return;
    default:
        if (services.host) services.host->topBarButton(code);
        return;
    }
}

// The report carries where the player is, so the writer can find the line.
void NovelSceneController::reportProblem() {
    // With no check installed, the network is taken as reachable.
    if (isNetworkReachable && !isNetworkReachable()) {
        if (services.host) services.host->showInternetAlert();
        return;
    }
    if (!services.host ||
        !services.host->reportProblem(currentINfo ? currentINfo->nodeId : -1, currentIndexInfo))
        Log::warning("problem report: no account manager in this run");
}

void NovelSceneController::getNextInfo(int index) {
    if (!dialGraph) return;
    // Null from here means either an ending or a broken out; brokenOut() below tells them apart.
    currentINfo = dialGraph->getNextNode(index);
    if (currentINfo) {
        if (progress()) progress()->updateLastNodeIndex(currentINfo->nodeId);
        // The counter has to be 0 before the dispatch, or the new node would begin in the middle
        // of its lines.
        currentIndexInfo = 0;
        // May run through several nodes before returning, as actions and branches call getNextInfo
        // again. By then currentINfo can be another node or null, so nothing that uses it belongs
        // after this call.
        makeActionForCurrentInfo();
        return;
    }
    if (dialGraph->brokenOut()) {
        stopUnplayable("an out names no node");
        return;
    }
    // A real ending: only this path reports the episode as finished.
    ended = true;
    if (services.host) services.host->finishEpisode();
}

} // namespace amorelle
