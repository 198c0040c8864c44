/*
 * Watches for a failed write on each update and tells the player once, waiting while another alert
 * is showing.
 */
#include "flow/SaveFailureAlert.h"

#include "flow/AlertManager.h"
#include "platform/DataDirectory.h"
#include "platform/GameObject.h"
#include "platform/Localization.h"

namespace amorelle {

void SaveFailureAlert::update(float) {
    if (told_ || !DataDirectory::writeFailed()) return;
    AlertManager* alerts = AlertManager::instance;
    if (!alerts || (alerts->alertView && alerts->alertView->activeSelf())) return;
    // Set only when the alert can be shown; until then the next update tries again.
    told_ = true;
    const Localization& texts = Localization::instance();
    alerts->showAlert(texts.getText("Внимание"), texts.getText(textKey), false, true, nullptr);
}

} // namespace amorelle
