#include "flow/ReportController.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/InputField.h"
#include "platform/Text.h"
#include "server/SocialManager.h"

#include <optional>
#include <utility>

namespace amorelle {

void ReportController::start() {
    MyGameManager* manager = MyGameManager::instance;
    if (useID && manager && manager->socialManager && manager->socialManager->identity().serverUID())
        useID->setText(*manager->socialManager->identity().serverUID());
}

void ReportController::buttonTaped(int code) {
    MyGameManager* manager = MyGameManager::instance;
    if (!manager) return;
    // The receiver tells "none" from a text by the empty string.
    std::optional<std::string> result;
    if (code == 2)
        result = input ? input->text() : std::string();
    else if (code == 1)
        result = "-1";
    else if (code == 0)
        result = std::string();
    // Any button ends the wait; only these three answer it.
    if (result)
        manager->cachedStringResult.answer(*result);
    else
        manager->cachedStringResult.drop();
    manager->closeAdditiveScene(sceneNames::report);
}

} // namespace amorelle
