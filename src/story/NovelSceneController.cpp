#include "story/NovelSceneController.h"

#include "persistence/EpisodeData.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "story/ActionParameter.h"
#include "story/AudioManager.h"
#include "story/BG_Mover.h"
#include "story/CharacterControl.h"
#include "story/Character_HERO.h"
#include "story/Fade.h"
#include "story/StoryPacer.h"
#include "story/HeroPerson.h"
#include "story/TextDisplay.h"

namespace amorelle {

namespace {

EpisodeData* progress() {
    return EpisodeData::instance.get();
}

} // namespace

bool NovelSceneController::screenIsBlack() const {
    const class fade* black = screenFade();
    return black && black->Faded();
}

std::function<void()> NovelSceneController::goOn() {
    return guarded(lifetime(), [this] { getNextInfo(0); });
}

void NovelSceneController::skipUnparsed(const DialogueActionInfo& action, std::string_view why) {
    Log::error("node " + std::to_string(action.nodeId) + ": action parameter \"" + action.StringParametr +
               "\" " + std::string(why) + "; the action is skipped");
    getNextInfo(0);
}

void NovelSceneController::startEpisode() {
    if (AudioManager::instance) {
        AudioManager::instance->playEpisodeMusic();
        AudioManager::instance->masterVolumeAnimate(false);
    }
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
    dialGraph->restartGraph(progress() ? progress()->getLastNodeIndex() : -1);
    currentIndexInfo = progress() ? progress()->getLastNodeCounter() : 0;
    lineNumbers_ = LineNumbers::of(*dialGraph);
    // From the first line the backlog starts empty; a resume brings back what was shown before.
    const BaseNodeInfo* first = dialGraph->getCurrentNode();
    const bool fromStart = !first || (first->nodeId == dialGraph->startIndex && currentIndexInfo == 0);
    if (reading && !fromStart)
        textDisplay->history().resume(readingEpisode, reading->historyEpisode(), reading->history());
    else
        textDisplay->history().restart(readingEpisode);
}

void NovelSceneController::stopSkip() {
    if (pacer) pacer->stopSkip();
}

void NovelSceneController::noteShown(ShownLine shown) {
    textDisplay->history().add(shown);
    if (shown.kind == ShownLine::Kind::Line) {
        const std::optional<int> number = lineNumbers_.number(shown.node, shown.index);
        if (!reading || !number || !reading->isRead(readingEpisode, *number)) stopSkip();
        if (reading && number) reading->markRead(readingEpisode, *number, lineNumbers_.total());
    }
    if (!reading) return;
    reading->keepHistory(textDisplay->history());
    reading->save();
}

void NovelSceneController::prepare() {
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
    ended = true;
    if (services.host) services.host->leaveToMenu();
}

void NovelSceneController::makeActionForCurrentInfo() {
    if (ended || !currentINfo) return;
    const auto* action = currentINfo->kind() == NodeKind::Action
                             ? static_cast<const DialogueActionInfo*>(currentINfo)
                             : nullptr;
    if (screenIsBlack()) {
        const NodeKind kind = currentINfo->kind();
        if (kind == NodeKind::Line || kind == NodeKind::Choice) {
            unfadeAndStart();
            return;
        }
        if (action) {
            switch (action->actionType) {
            case ActionType::PanoramaTo:
            case ActionType::UseItem:
            case ActionType::GetItem:
                unfadeAndStart();
                return;
            case ActionType::ChangeClothes_scene:
                // Back from the editor this node opened: it is done.
                if (services.host && services.host->clothesEditorDone()) {
                    getNextInfo(0);
                    return;
                }
                break;
            case ActionType::ChangeBGMusic:
                cMusic = true;
                break;
            default:
                break;
            }
        }
    }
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
        getNextInfo(progress() ? progress()->getValueForKey(branch.key, 0) : 0);
        break;
    }
    }
}

// A line index at or past the end (the content changed under a saved game) moves on as the tap
// after the last line would.
void NovelSceneController::showNextLine(const DialogueInfo& line) {
    if (currentIndexInfo < 0 || currentIndexInfo >= static_cast<int>(line.replicas.size())) {
        getNextInfo(0);
        return;
    }
    const DialogueReplica& replica = line.replicas[static_cast<size_t>(currentIndexInfo)];
    showReplica(line.personId, replica.replicaTex, replica.emotion);
    noteShown({ShownLine::Kind::Line, line.nodeId, currentIndexInfo});
    if (progress()) progress()->updateLastNode_count(currentIndexInfo);
    ++currentIndexInfo;
}

void NovelSceneController::hidePersons() {
    LeftChar->showHidePerson(false);
    RightChar->showHidePerson(false);
}

void NovelSceneController::makeAction(const DialogueActionInfo& action) {
    textDisplay->needShow = false;
    textDisplay->unshowTextView();
    const Result<ActionArguments> read = readActionParameter(action.actionType, action.StringParametr);
    if (!read) {
        skipUnparsed(action, read.error());
        return;
    }
    const ActionArguments& arguments = *read;
    switch (action.actionType) {
    case ActionType::ChangeClothes_scene:
    case ActionType::UseItem:
    case ActionType::GetItem:
    case ActionType::ShowAd:
        // The player's own step: skipping ends here.
        stopSkip();
        break;
    default:
        break;
    }
    switch (action.actionType) {
    case ActionType::ChangeBG:
        changeBackground(arguments.name, arguments.numbers.empty() ? 0 : arguments.numbers.front());
        return;
    case ActionType::ChangeClothes_scene:
        showClothesChange(action.StringParametr, arguments.whole);
        return;
    case ActionType::StartClothes:
        hidePersons();
        if (!arguments.whole.empty() && HeroCHar) HeroCHar->changeClothes(arguments.whole.front());
        getNextInfo(0);
        return;
    case ActionType::MakeSound:
        if (AudioManager::instance) AudioManager::instance->playSoundWithName(arguments.name);
        getNextInfo(0);
        return;
    case ActionType::ChangeBGMusic:
        changeBGMusic(arguments.name);
        getNextInfo(0);
        return;
    case ActionType::PanoramaTo:
        hidePersons();
        if (arguments.numbers.empty()) {
            getNextInfo(0);
            return;
        }
        bgMover->doMove(arguments.numbers, guarded(lifetime(), [this](bool) { getNextInfo(0); }));
        return;
    case ActionType::UseItem:
    case ActionType::GetItem:
        if (services.host) {
            services.host->showItem(action.actionType == ActionType::UseItem, arguments.name,
                                    guarded(lifetime(), [this](bool) { getNextInfo(0); }));
            return;
        }
        getNextInfo(0);
        return;
    case ActionType::FadeInOut:
        hidePersons();
        fadePause(arguments.numbers.empty() ? 0.3f : arguments.numbers.front());
        return;
    case ActionType::ShowAd:
        if (services.host &&
            services.host->showVideoAd(guarded(lifetime(), [this](bool) { getNextInfo(0); })))
            return;
        getNextInfo(0);
        return;
    case ActionType::SetParamVal:
    case ActionType::DeltaParamVal:
        if (progress()) {
            const int32_t number = arguments.whole.front();
            if (action.actionType == ActionType::SetParamVal) {
                progress()->setValueForKey(arguments.name, number);
            } else {
                const int32_t value = progress()->getValueForKey(arguments.name, 0) + number;
                progress()->setValueForKey(arguments.name, value);
                textDisplay->showDelta(arguments.name, value);
            }
        }
        getNextInfo(0);
        return;
    case ActionType::GO_TO:
    case ActionType::LoadScene:
        getNextInfo(0);
        return;
    }
}

void NovelSceneController::changeBackground(const std::string& name, float position) {
    hidePersons();
    class fade* black = screenFade();
    if (screenIsBlack()) {
        // Nothing is seen yet: record it, and the rebuild puts it up.
        if (progress()) {
            progress()->updateLastBackground(name);
            progress()->updateLastBGPosition(position);
        }
        updateCharacterBGAndMusic(
            guarded(lifetime(), [this, black](bool) { black->MakeAllBlack(false, goOn()); }));
        return;
    }
    if (!black) {
        bgMover->moveTo(BG_Position::Centred, false);
        changeBg(name, position, goOn());
        return;
    }
    black->MakeAllBlack(true, guarded(lifetime(), [this, black, name, position] {
                            bgMover->moveTo(BG_Position::Centred, false);
                            changeBg(name, position, guarded(lifetime(), [this, black] {
                                         black->MakeAllBlack(false, goOn());
                                     }));
                        }));
}

void NovelSceneController::fadePause(float holdSeconds) {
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
    showReplica(0, choice.textInfo, DialogueEmotion::Thinked);
    noteShown({ShownLine::Kind::Question, choice.nodeId, 0});
    bool needPay = false;
    if (choice.payVariants && services.wallet) needPay = services.wallet->needsPayment(choice.key);
    textDisplay->showVariants(
        offered, needPay, guarded(lifetime(), [this, &choice, needPay, offeredIndex](int picked) {
            const bool known = picked >= 0 && picked < static_cast<int>(offeredIndex.size());
            variantPicked(choice, needPay, known ? offeredIndex[static_cast<size_t>(picked)] : -1);
        }));
}

void NovelSceneController::variantPicked(const DialogueCaseInfo& choice, bool needPay, int index) {
    if (index < 0 || index >= static_cast<int>(choice.caseVariants.size())) {
        Log::error("node " + std::to_string(choice.nodeId) + ": option " + std::to_string(index) +
                   " does not exist");
        return;
    }
    const DialogueCaseVariant& option = choice.caseVariants[static_cast<size_t>(index)];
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
        progress()->setValueForKey(choice.key, index);
    }
    noteShown({ShownLine::Kind::Answer, choice.nodeId, index});
    getNextInfo(index);
}

void NovelSceneController::showReplica(int32_t personId, const std::string& textKey,
                                       DialogueEmotion emotion) {
    const auto emotionNumber = static_cast<int32_t>(emotion);
    if (emotionNumber < 0 || emotionNumber > static_cast<int32_t>(DialogueEmotion::Thinked)) {
        Log::error("line \"" + textKey + "\": emotion " + std::to_string(emotionNumber) +
                   " is unknown; the default face is shown");
        emotion = DialogueEmotion::Default;
    }
    const std::string line = services.content ? services.content->text(textKey) : textKey;

    if (personId < 0) {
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
    LeftChar->UpdateCharacterWithEmotion(emotion);
    LeftChar->showHidePerson(true);
    RightChar->showHidePerson(false);
}

bool NovelSceneController::CanITouchThis() const {
    return !onPause && !ended && !textDisplay->Paused() && !screenIsBlack() && !LeftChar->isAnimated() &&
           !RightChar->isAnimated() && !bgMover->isLocked();
}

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
    if (progress()) progress()->updateLastBGMusic(music);
    if (AudioManager::instance) AudioManager::instance->playBGMusic(music);
}

void NovelSceneController::changeBg(const std::string& name, float position, std::function<void()> done) {
    auto shown =
        guarded(lifetime(), [this, name, position, done = std::move(done)](std::shared_ptr<Sprite> picture) {
            bgSprite->sprite = std::move(picture);
            if (progress()) progress()->updateLastBackground(name);
            bgMover->setBGOffset(position);
            done();
        });
    if (services.content)
        services.content->background(name, std::move(shown));
    else
        shown(nullptr);
}

void NovelSceneController::updateCharacterBGAndMusic(std::function<void(bool)> done) {
    if (HeroCHar) HeroCHar->updateSkinFromSave();
    if (cMusic)
        cMusic = false;
    else
        changeBGMusic(progress() ? progress()->getLastBGMusic() : "");
    const std::string name = progress() ? progress()->getLastBG() : "";
    const float position = progress() ? progress()->getLastBGposition() : 0;
    changeBg(name, position, [done = std::move(done)] { done(true); });
}

void NovelSceneController::unfadeAndStart() {
    updateCharacterBGAndMusic(guarded(lifetime(), [this](bool) {
        screenFade()->MakeAllBlack(false, guarded(lifetime(), [this] { makeActionForCurrentInfo(); }));
    }));
}

void NovelSceneController::showClothesChange(const std::string& parameter, std::vector<int32_t> clothes) {
    if (!clothes.empty()) {
        if (progress()) progress()->updateLastClothes(parameter);
    }
    if (services.host) services.host->openClothesEditor(std::move(clothes));
}

void NovelSceneController::topMenuButtonTaped(int code) {
    switch (code) {
    case 1:
        ended = true;
        if (services.host) services.host->topBarButton(code);
        return;
    case 4: {
        const std::string clothes = progress() ? progress()->getLastClothes() : "";
        const Result<ActionArguments> read = readActionParameter(ActionType::ChangeClothes_scene, clothes);
        if (!read) {
            Log::error("stored clothes list \"" + clothes + "\" " + read.error());
            return;
        }
        showClothesChange(clothes, read->whole);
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
    currentINfo = dialGraph->getNextNode(index);
    if (currentINfo) {
        if (progress()) progress()->updateLastNodeIndex(currentINfo->nodeId);
        currentIndexInfo = 0;
        makeActionForCurrentInfo();
        return;
    }
    if (dialGraph->brokenOut()) {
        stopUnplayable("an out names no node");
        return;
    }
    ended = true;
    if (services.host) services.host->finishEpisode();
}

} // namespace amorelle
