#pragma once

#include "story/NovelSceneController.h"

#include <cstdint>
#include <map>
#include <string>

namespace amorelle {

class Text;

// The preview of one episode of one novel from a chosen node, for writers: the content is already
// loaded, the progress starts over with the chosen story parameters, the stage is the one the path
// to the node leaves, and the node id and line index stay on screen.
class SceneController : public NovelSceneController {
public:
    // Set in the scene.
    int Novel = 1;
    int Episod = 1;
    int startIndex = -1;
    std::map<std::string, int32_t> parameters;
    Text* nodeindex = nullptr;
    Text* replicaindex = nullptr;

    void getNovelInfo() override;
    void prepare() override;
    using NovelSceneController::getNextInfo;
    void getNextInfo(int index) override;
    void screenTaped() override;

protected:
    void start() override;

private:
    void showPosition();
    // Writes the chosen parameters and the stage on the way to the start node into the fresh progress
    // record, from which the story builds its stage.
    void setUpProgress();
};

} // namespace amorelle
