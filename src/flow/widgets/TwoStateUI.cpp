/*
 * Draws widgets from one boolean: the base class keeps the state and calls the virtual
 * updateUIState, which subclasses turn into a sprite, a localised text or both.
 */
#include "flow/widgets/TwoStateUI.h"

#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Text.h"

namespace amorelle {

void TwoStateUI::setStateOf(bool state) {
    if (state == _state) return;
    _state = state;
    updateUIState();
}

void TwoStateUI::switchState() {
    _state = !_state;
    updateUIState();
}

void TwoStateImage::updateUIState() {
    if (!icon) icon = gameObject().getComponent<Image>();
    if (!icon) return;
    icon->sprite = _state ? enabledSprite : disabledSprite;
}

void TwoStateText::updateUIState() {
    if (!Text) Text = gameObject().getComponent<amorelle::Text>();
    if (!Text) return;
    Text->setText(Localization::instance().getText(_state ? enabledStr : disabledStr));
}

void TwoStateImgText::updateUIState() {
    TwoStateImage::updateUIState();
    if (!text) return;
    text->setStateOf(_state);
    // setStateOf does nothing for an unchanged state, so this call is what redraws the text after
    // a language change.
    text->updateUIState();
}

} // namespace amorelle
