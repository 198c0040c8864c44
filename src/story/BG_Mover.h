#pragma once

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "story/StoryServices.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace amorelle {

class Camera;
class SpriteRenderer;
class Transform;

enum class BG_Position : int32_t { Centred = 0, Left = 1, Right = 2 };

// Moves the story's background sideways: a short slide to a framing position when the speaker changes
// side, a placement at a pan position, and panoramas of slow pans. A pan position is counted in units
// of the picture's overhang (p = 1 shows the right edge), so one move string suits any picture and
// any screen.
class BG_Mover : public Component {
public:
    // Set in the scene; when no camera is given, the first camera of the loaded scenes is measured.
    Camera* camera = nullptr;
    // Set in the scene: where the pan position is kept for the stage to be rebuilt; none keeps it nowhere.
    StoryProgress* progress = nullptr;
    // Seconds per world unit of a pan.
    float speed = 0.25f;
    // Distance of the left and right framing positions from the centre one, in world units.
    float mini_amplitude = 1.55f;
    // Pause before every pan step but the first.
    float delay = 0.5f;

    Transform* myTranse = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    TweenRef<Vec3> myTweener;
    TweenRef<Vec3> panoramaTweener;
    Vec3 showPosition;
    Vec3 startPosition;
    Vec3 pos_center;
    Vec3 pos_left;
    Vec3 pos_right;
    BG_Position curBG_pos = BG_Position::Centred;
    float zpos = 0;
    // Half of (picture width - view width), measured at every pan and placement.
    float amplitude = 0;

    void moveTo(BG_Position target, bool animate);
    void moveTo(BG_Position target) { moveTo(target, true); }
    // Puts the background at a pan position at once and keeps it as the stage's pan position.
    void setBGOffset(float p);
    // Pans through the positions in order (a panorama's parameter read by readActionParameter); the
    // callback runs once when the last pan has ended.
    void doMove(std::vector<float> moves, std::function<void(bool)> result);
    bool isLocked() const { return locked; }

protected:
    void start() override { prepare(); }

private:
    // The start-up steps, run by whichever comes first: the scene start or the story's first order.
    void prepare();
    void measureAmplitude();
    void doMoveIterations();
    void recalculatePositions();
    Vec3 framingPosition(BG_Position position) const;

    bool prepared_ = false;
    bool locked = false;
    int moveIterator = -1;
    std::vector<float> movesIterations;
    std::function<void(bool)> resultPanorama;
};

} // namespace amorelle
