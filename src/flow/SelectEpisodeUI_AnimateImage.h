#pragma once

#include "platform/Component.h"
#include "platform/Ease.h"
#include "platform/Math.h"
#include "platform/Signal.h"
#include "platform/Tween.h"

namespace amorelle {

class GameObject;
class Image;

// The picture that flies from a tapped tile to the centre of the screen and back. Positions are canvas
// points; the tweens are made once and replayed with new ends.
class SelectEpisodeUI_AnimateImage : public Component {
public:
    // Set in the scene.
    GameObject* destRect = nullptr;
    GameObject* buttonRect = nullptr;
    Image* image = nullptr;
    float heightFor = 1033;
    float widthFor = 720;
    TweenRef<Vec3> toCenter;
    TweenRef<Vec3> toCenterSize;
    TweenRef<Vec3> fromCenter;
    TweenRef<Vec3> fromCenterSize;
    Vec3 lastPos;
    float durat = 0.2f;
    Ease ease = Ease::Linear;
    Signal<> animationCompleted;

    // The picture's size on a tile, as a fraction of its size in the centre.
    static constexpr float smallScale = 0.473f;

    void AnimateToBigFrom(Vec3 position);
    void AnimateToSmall();

    // Where an interface object's centre is on the canvas.
    static Vec3 canvasPosition(const GameObject& object);

protected:
    void start() override;

private:
    void makeToCenter(Vec3 from);
    void moveTo(const Vec3& position);
};

} // namespace amorelle
