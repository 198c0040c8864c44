#pragma once

#include "platform/Math.h"

namespace amorelle {

class GameObject;

// Position, scale and rotation (degrees about the view axis) relative to the parent object.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 position) { localPosition_ = position; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 scale) { localScale_ = scale; }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) { localRotation_ = degrees; }

    Vec3 position() const;
    void setPosition(Vec3 worldPosition);
    // The product of the scales up the parent chain (rotation ignored, as the game never skews).
    Vec3 lossyScale() const;

    // A point given in this object's space, in world space.
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

private:
    const Transform* parent() const;
    GameObject& owner_;
    Vec3 localPosition_{};
    Vec3 localScale_{1, 1, 1};
    float localRotation_ = 0;
};

} // namespace amorelle
