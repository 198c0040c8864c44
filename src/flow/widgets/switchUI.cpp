/*
 * Moves a knob between its recorded start position and that position mirrored in x, and hands the
 * state to the picture. Both start and onEnable record and redraw, so either may come first.
 */
#include "flow/widgets/switchUI.h"

#include "flow/widgets/TwoStateUI.h"
#include "platform/Button.h"
#include "platform/GameObject.h"
#include "platform/RectTransform.h"

namespace amorelle {

void switchUI::start() {
    if (auto* button = gameObject().getComponent<Button>())
        tapped_ = button->onClick.connect([this] { switchTaped(); });
    recordStartPosition();
    updateUI();
}

void switchUI::onEnable() {
    recordStartPosition();
    updateUI();
}

void switchUI::recordStartPosition() {
    // Recorded once only: a later reading could take the mirrored place for the start and reverse
    // the switch.
    if (inited || !switchToogle) return;
    startPos = {switchToogle->anchoredPosition.x, switchToogle->anchoredPosition.y, 0};
    inited = true;
}

void switchUI::updateUI() {
    // Once inited is set, switchToogle was found non-null, so it is used unchecked below.
    if (!inited) return;
    switchToogle->anchoredPosition = {isSwitched ? -startPos.x : startPos.x, startPos.y};
    if (togleImageText) togleImageText->setStateOf(isSwitched);
}

void switchUI::switchTaped() {
    isSwitched = !isSwitched;
    updateUI();
}

void switchUI::setSwitched(bool value) {
    isSwitched = value;
    updateUI();
}

void switchUI::updateToggleLocalizacion() {
    if (togleImageText) togleImageText->updateUIState();
}

} // namespace amorelle
