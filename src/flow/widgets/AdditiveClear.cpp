/*
 * Listens to the scene manager's overlay signal and, on each emission, sets the listed objects
 * active or inactive from isAdditiveClear.
 */
#include "flow/widgets/AdditiveClear.h"

#include "flow/MyGameManager.h"
#include "flow/MySceneManager.h"
#include "platform/GameObject.h"

namespace amorelle {

void AdditiveClear::start() {
    // Without a scene manager nothing is connected, and the objects keep their current state.
    if (!MyGameManager::instance || !MyGameManager::instance->sceneManager) return;
    statusChanged_ =
        MyGameManager::instance->sceneManager->AdditStatusChanged.connect([this] { additStatusChanged(); });
}

void AdditiveClear::additStatusChanged() {
    const bool clear = MyGameManager::instance->sceneManager->isAdditiveClear();
    for (GameObject* object : GOForHide)
        if (object) object->setActive(clear);
}

} // namespace amorelle
