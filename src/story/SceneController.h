#pragma once

#include "story/NovelSceneController.h"

namespace amorelle {

class Text;

// The preview of one episode of one novel from a chosen node, for writers: the content is already
// loaded, the progress starts over, and the node id and line index stay on screen.
class SceneController : public NovelSceneController {
public:
    // Set in the scene.
    int Novel = 1;
    int Episod = 1;
    int startIndex = -1;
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
};

} // namespace amorelle
