#pragma once

#include "platform/Component.h"

#include <memory>
#include <string>

namespace amorelle {

class Image;
class Sprite;
class Text;

// A widget that shows one of two looks after a boolean; it redraws when the state changes and once when
// it starts.
class TwoStateUI : public Component {
public:
    bool StateOf() const { return _state; }
    // The same value again draws nothing.
    void setStateOf(bool state);
    virtual void switchState();
    virtual void updateUIState() {}

protected:
    void start() override { updateUIState(); }

    bool _state = false;
};

// A picture that follows the state.
class TwoStateImage : public TwoStateUI {
public:
    // Without one, the image on the widget's own object.
    Image* icon = nullptr;
    std::shared_ptr<Sprite> enabledSprite;
    std::shared_ptr<Sprite> disabledSprite;

    void updateUIState() override;
};

// A localised text that follows the state; the key is looked up on every redraw, so the text follows the
// language.
class TwoStateText : public TwoStateUI {
public:
    // Without one, the text on the widget's own object.
    amorelle::Text* Text = nullptr;
    std::string enabledStr;
    std::string disabledStr;

    void updateUIState() override;
};

// A picture with a text under it, both following one state.
class TwoStateImgText : public TwoStateImage {
public:
    TwoStateText* text = nullptr;

    void updateUIState() override;
};

} // namespace amorelle
