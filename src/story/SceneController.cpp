#include "story/SceneController.h"

#include "flow/MyGameManager.h"
#include "platform/Text.h"
#include "story/AudioManager.h"
#include "story/CharacterControl.h"

namespace amorelle {

void SceneController::start() {
    getNovelInfo();
    if (AudioManager::instance) AudioManager::instance->masterVolumeAnimate(false);
}

void SceneController::getNovelInfo() {
    MyGameManager& manager = *MyGameManager::instance;
    // Appended rather than concatenated: GCC 12 wrongly warns about "literal" + temporary here.
    std::string novelName = "n";
    novelName += std::to_string(Novel);
    std::string episodeName = "ep";
    episodeName += std::to_string(Episod);
    manager.prepareGameForNovel(novelName, episodeName, false,
                                guarded(lifetime(),
                                        [this](bool) {
                                            ResourceManager& resources =
                                                *MyGameManager::instance->resourceManager;
                                            LeftChar->UpdateCharacterWithPerson(resources.currentHero);
                                            dialGraph = resources.curGraph;
                                            if (!dialGraph) {
                                                ended = true;
                                                return;
                                            }
                                            dialGraph->restartGraph(startIndex);
                                            prepare();
                                        }),
                                true);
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
    if (!currentINfo) return;
    if (nodeindex) nodeindex->setText("node " + std::to_string(currentINfo->nodeId));
    if (replicaindex) replicaindex->setText("line " + std::to_string(currentIndexInfo));
}

} // namespace amorelle
