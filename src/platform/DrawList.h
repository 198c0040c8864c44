#pragma once

#include "platform/Math.h"

#include <optional>
#include <vector>

namespace amorelle {

class Camera;
class Engine;
class GameObject;
class SpriteRenderer;

// One interface object as a frame sees it.
struct UiElement {
    GameObject* object = nullptr;
    // In canvas coordinates, with the scales of the object and its parents applied.
    Rect rect;
    // In its parent's coordinates before any scale: what layout (text wrapping) works with.
    Rect localRect;
    Vec2 scale{1, 1};
    // The part of the canvas it may draw in and be pressed in (scroll views cut their content).
    Rect clip;
};

// What one frame draws, in order: the world sprites under the camera sorted by sorting order (ties keep
// the hierarchy order), then the interface objects of every canvas in hierarchy order, scene by scene, so
// that overlays come above the scene that holds them. The renderer draws it and pointer input searches it
// from the top down.
class DrawList {
public:
    void collect(Engine& engine);

    Camera* camera() const { return camera_; }
    const std::vector<SpriteRenderer*>& sprites() const { return sprites_; }
    const std::vector<UiElement>& interface() const { return interface_; }

    // The top-most interface element at a canvas point that takes presses: one with an active raycast
    // target graphic, pressed inside its clip. Pointer input and the terminal's button list both ask it,
    // so a button the terminal offers is one a tap would reach. Null when the point meets none.
    const UiElement* pressTargetAt(Vec2 point) const;

    // Where an interface object is now, walking up to its canvas; nothing for an object under no canvas.
    static std::optional<UiElement> place(const GameObject& object);

    // Canvas coordinates of a point in an object's local space (offset + point * scale), with its rectangle.
    struct Space;

private:
    void visit(GameObject& object, const Space* space);

    Camera* camera_ = nullptr;
    std::vector<SpriteRenderer*> sprites_;
    std::vector<UiElement> interface_;
};

Rect intersection(const Rect& a, const Rect& b);

} // namespace amorelle
