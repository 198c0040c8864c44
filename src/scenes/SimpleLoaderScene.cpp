/*
 * Builds the waiting overlay, a turning indicator with a localized word under it. It has no
 * controller and no button, so whoever opens it also has to close it.
 */
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Transform.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"

namespace amorelle {

using namespace flowLayout;

namespace {

// The busy dots turn an eighth at a time, as such indicators do.
class Spinner : public Component {
protected:
    // The step comes from the total time, not from counting frames: after 0.35 s it is 3, which
    // gives -135 degrees, and a full turn takes 0.8 s. A slow frame skips steps instead of slowing
    // the turn.
    void update(float deltaSeconds) override {
        elapsed_ += deltaSeconds;
        const int step = static_cast<int>(elapsed_ / 0.1f) % 8;
        transform().setLocalRotation(-45.0f * static_cast<float>(step));
    }

private:
    float elapsed_ = 0;
};

} // namespace

void buildSimpleLoaderScene(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    GameObject& spinner = canvas.createChild("Spinner");
    spinner.addRectTransform().placeAt({0.5f, 0.5f}, {120, 120});
    addImage(spinner, picture("spinner")).raycastTarget = false;
    spinner.addComponent<Spinner>();
    Text& text = label(canvas, "Loading", "", 30, paper, {0.5f, 0.5f}, {500, 60}, {0, -110});
    text.gameObject().addComponent<LocalizedText>().key = "loading";
}

} // namespace amorelle
