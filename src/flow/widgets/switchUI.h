#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Signal.h"

namespace amorelle {

class RectTransform;
class TwoStateImgText;

// An on/off switch: the knob jumps to the mirrored side when on, and the picture with its text follows.
class switchUI : public Component {
public:
    // Set in the scene.
    RectTransform* switchToogle = nullptr;
    TwoStateImgText* togleImageText = nullptr;
    Vec3 startPos{};
    bool isSwitched = false;
    bool inited = false;

    void switchTaped();
    void setSwitched(bool value);
    // Redraws the picture and its text after a language change.
    void updateToggleLocalizacion();
    void updateUI();

protected:
    void start() override;
    void onEnable() override;

private:
    void recordStartPosition();
    Signal<>::ScopedConnection tapped_;
};

} // namespace amorelle
