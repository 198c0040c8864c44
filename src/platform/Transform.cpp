/*
 * Converts points between an object's space and the world by recursing up the parent chain.
 * Nothing is cached, so a change to any ancestor shows in the next call.
 */
#include "platform/Transform.h"

#include "platform/GameObject.h"

#include <numbers>

namespace amorelle {
namespace {

Vec3 rotate(Vec3 v, float degrees) {
    if (degrees == 0) return v;
    const float radians = degrees * std::numbers::pi_v<float> / 180;
    const float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

} // namespace

const Transform* Transform::parent() const {
    const GameObject* parentObject = owner_.parent();
    return parentObject ? &parentObject->transform() : nullptr;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    // Scale, then rotation, then position: with scale 2, rotation 90 and position (10, 0), the
    // point (1, 0) becomes (2, 0), (0, 2) and then (10, 2). The inverse must undo these in the
    // opposite order.
    Vec3 point = localPosition_ + rotate(local * localScale_, localRotation_);
    return parent() ? parent()->transformPoint(point) : point;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    const Vec3 inParent = parent() ? parent()->inverseTransformPoint(world) : world;
    const Vec3 unrotated = rotate(inParent - localPosition_, -localRotation_);
    // An axis scaled to zero has no inverse; it gives 0 instead of infinity or NaN.
    auto safeDivide = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {safeDivide(unrotated.x, localScale_.x), safeDivide(unrotated.y, localScale_.y),
            safeDivide(unrotated.z, localScale_.z)};
}

Vec3 Transform::position() const {
    return parent() ? parent()->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 worldPosition) {
    localPosition_ = parent() ? parent()->inverseTransformPoint(worldPosition) : worldPosition;
}

Vec3 Transform::lossyScale() const {
    return parent() ? parent()->lossyScale() * localScale_ : localScale_;
}

} // namespace amorelle
