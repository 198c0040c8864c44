/*
 * Plays one episode from a chosen node as a preview. Starting the scene asks the host to prepare
 * the episode, and the rest runs in that request's callback: it fetches the graph, moves it to
 * startIndex, fills the progress record and then prepares the stage. Without a host, content or
 * graph the scene only sets ended. The overridden story steps run the base version first and then
 * refresh the position labels.
 */
#include "story/SceneController.h"

#include "persistence/EpisodeData.h"
#include "platform/Text.h"
#include "story/CharacterControl.h"
#include "story/HeroPerson.h"
#include "story/StageOnPath.h"

namespace amorelle {

void SceneController::start() {
    getNovelInfo();
    if (services.sound) services.sound->masterVolumeAnimate(false);
}

void SceneController::getNovelInfo() {
    if (!services.host || !services.content) {
        ended = true;
        return;
    }
    // Appended rather than concatenated: GCC 12 wrongly warns about "literal" + temporary here.
    std::string novelName = "n";
    novelName += std::to_string(Novel);
    std::string episodeName = "ep";
    episodeName += std::to_string(Episod);
    // The flag passed to the callback is ignored; a failed load is noticed by the missing graph
    // instead.
    services.host->prepareEpisode(novelName, episodeName, guarded(lifetime(), [this](bool) {
                                      LeftChar->UpdateCharacterWithPerson(services.content->heroine());
                                      dialGraph = services.content->graph();
                                      if (!dialGraph) {
                                          ended = true;
                                          return;
                                      }
                                      dialGraph->restartGraph(startIndex);
                                      // Must come before prepare(), which builds the stage from
                                      // the record written here.
                                      setUpProgress();
                                      prepare();
                                  }));
}

void SceneController::setUpProgress() {
    EpisodeData* record = progress();
    if (!record) return;
    if (startIndex >= 0)
        if (const std::optional<StageOnPath> stage = stageOnPathTo(*dialGraph, startIndex)) {
            record->updateLastBackground(stage->background);
            record->updateLastBGPosition(stage->pan);
            record->updateLastBGMusic(stage->music);
            if (stage->clothes) record->setValueForKey("clothesNum", *stage->clothes);
        }
    // Written last, so a chosen "clothesNum" replaces the one found on the path.
    for (const auto& [name, value] : parameters) record->setValueForKey(name, value);
}

void SceneController::prepare() {
    NovelSceneController::prepare();
    showPosition();
}

void SceneController::getNextInfo(int index) {
    NovelSceneController::getNextInfo(index);
    showPosition();
}

void SceneController::screenTaped() {
    NovelSceneController::screenTaped();
    showPosition();
}

void SceneController::showPosition() {
    // With no current node the labels keep their last text.
    if (!currentINfo) return;
    if (nodeindex) nodeindex->setText("node " + std::to_string(currentINfo->nodeId));
    if (replicaindex) replicaindex->setText("line " + std::to_string(currentIndexInfo));
}

} // namespace amorelle
