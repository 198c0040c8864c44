#pragma once

#include "platform/Component.h"

#include <string>
#include <string_view>

namespace amorelle {

class BG_Mover;
class InputField;
class Scene;
class SceneSystem;
class ScrollRect;
class Text;

// Tuning scene for move strings: the slider places the background at a pan position, the play button
// runs a panorama from the typed move string. `amorelle --scene Test_panoramaTO` opens it.
class Test_panoramaTO : public Component {
public:
    Text* currentSliderValue = nullptr;
    // A vertical drag strip: its knob up is pan position 1, down is -1.
    ScrollRect* slider = nullptr;
    InputField* inputField = nullptr;
    BG_Mover* bgMover = nullptr;
    // The last move string played.
    std::string parametrs;

    void sliderMoved(float normalizedPosition);
    void playTest();

    // The slider's normalised position (1 at the bottom end of the knob's travel) as a pan position.
    static float panPositionFor(float normalizedPosition);
};

void buildTest_panoramaTOScene(Scene& scene);
void registerTest_panoramaTOScene(SceneSystem& scenes);

} // namespace amorelle
