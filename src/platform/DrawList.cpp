/*
 * Walks the scenes' object trees and gathers what a frame shows: a camera, the sprites, and the
 * interface elements with their place and clip on the canvas. Going down the tree, each object
 * under a canvas gets a space worked out from its parent's, which its children build on in turn.
 * The same arithmetic places a single object on demand, and the finished list is searched
 * backwards for presses. The list holds bare pointers, so it must be collected again once objects
 * in it are gone.
 */
#include "platform/DrawList.h"

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphic.h"
#include "platform/ScrollRect.h"
#include "platform/SpriteRenderer.h"

#include <algorithm>

namespace amorelle {
namespace {

bool catchesPresses(const GameObject& object) {
    for (const auto& component : object.components())
        if (auto* graphic = dynamic_cast<Graphic*>(component.get());
            graphic && graphic->raycastTarget && graphic->isActiveAndEnabled())
            return true;
    return false;
}

} // namespace

// Canvas coordinates of a point in an object's local space: offset + point * scale.
struct DrawList::Space {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    // The rectangle is in unscaled local coordinates, while the clip is already in canvas
    // coordinates and can be handed down as it is.
    Rect localRect;
    Rect clip;
};

namespace {

template <typename T> bool hasLive(const GameObject& object) {
    T* component = object.getComponent<T>();
    return component && component->isActiveAndEnabled();
}

// The object's space inside its parent's: its rectangle, scaled about its pivot.
DrawList::Space childSpace(const GameObject& object, const DrawList::Space& parent, UiElement& element) {
    const RectTransform* rt = object.rectTransform();
    // An object without a rectangle of its own fills its parent's and scales about the middle.
    const Rect local = rt ? rt->resolve(parent.localRect) : parent.localRect;
    const Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
    const Vec2 pivotPoint{local.x + pivot.x * local.width, local.y + pivot.y * local.height};
    const Vec3 s3 = object.transform().localScale();
    const Vec2 s{s3.x, s3.y};
    DrawList::Space space;
    // Shifts the space so that the pivot stays put under the scale. With an unscaled parent, x
    // 100, width 200, pivot 0.5 and scale 0.5, the pivot point is 200 and the offset 200 - 100 =
    // 100; the left edge lands at 100 + 100 * 0.5 = 150 and the width is 100, still centred on
    // 200.
    space.offset = parent.offset + parent.scale * (pivotPoint - pivotPoint * s);
    space.scale = parent.scale * s;
    space.localRect = local;
    space.clip = parent.clip;
    const Vec2 corner = space.offset + Vec2{local.x, local.y} * space.scale;
    element.rect = {corner.x, corner.y, local.width * space.scale.x, local.height * space.scale.y};
    element.localRect = local;
    element.scale = space.scale;
    return space;
}

DrawList::Space canvasSpace() {
    DrawList::Space space;
    space.localRect = Canvas::rect();
    space.clip = space.localRect;
    return space;
}

} // namespace

Rect intersection(const Rect& a, const Rect& b) {
    const float x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const float xMax = std::min(a.xMax(), b.xMax()), yMax = std::min(a.yMax(), b.yMax());
    // Rectangles that do not meet give a size of zero, never a negative one: 0 to 10 against 15 to
    // 20 has the width 0.
    return {x, y, std::max(0.0f, xMax - x), std::max(0.0f, yMax - y)};
}

void DrawList::collect(Engine& engine) {
    camera_ = nullptr;
    sprites_.clear();
    interface_.clear();
    for (Scene* scene : engine.scenes().scenesInOrder())
        for (const auto& root : scene->roots()) visit(*root, nullptr);
    std::stable_sort(sprites_.begin(), sprites_.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
}

// A null space means there is no canvas above. An inactive object or one about to be destroyed
// leaves out its whole subtree.
void DrawList::visit(GameObject& object, const Space* space) {
    if (!object.activeInHierarchy() || object.destroyRequested()) return;
    Space own;
    if (hasLive<Canvas>(object)) {
        // A canvas inside another starts afresh, without its parent's scale or clip.
        own = canvasSpace();
        interface_.push_back({&object, own.localRect, own.localRect, {1, 1}, own.clip});
    } else if (space) {
        UiElement element;
        element.object = &object;
        own = childSpace(object, *space, element);
        element.clip = own.clip;
        interface_.push_back(element);
    } else {
        // The first live camera met in the walk is kept. Cameras and sprites are looked for only
        // outside a canvas.
        if (!camera_)
            if (Camera* camera = object.getComponent<Camera>(); camera && camera->isActiveAndEnabled())
                camera_ = camera;
        for (SpriteRenderer* sprite : object.getComponents<SpriteRenderer>())
            if (sprite->isActiveAndEnabled() && sprite->sprite) sprites_.push_back(sprite);
        for (const auto& child : object.children()) visit(*child, nullptr);
        return;
    }
    // The object's own element is already stored, so the scroll view keeps its parent's clip and
    // only its children are cut. It must happen before they are visited, while the last element is
    // still this one.
    if (hasLive<ScrollRect>(object)) own.clip = intersection(own.clip, interface_.back().rect);
    for (const auto& child : object.children()) visit(*child, &own);
}

// Climbs to the nearest canvas, then repeats the steps of visit from there down. It does not ask
// whether the objects on the way are active. For the canvas object itself the chain is empty and
// the result is the whole canvas.
std::optional<UiElement> DrawList::place(const GameObject& object) {
    std::vector<const GameObject*> chain;
    const GameObject* canvas = nullptr;
    for (const GameObject* at = &object; at; at = at->parent()) {
        if (at->getComponent<Canvas>()) {
            canvas = at;
            break;
        }
        chain.push_back(at);
    }
    if (!canvas) return std::nullopt;
    Space space = canvasSpace();
    UiElement element{const_cast<GameObject*>(&object), space.localRect, space.localRect, {1, 1}, space.clip};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Space parent = space;
        space = childSpace(**it, parent, element);
        element.clip = space.clip;
        if (hasLive<ScrollRect>(**it)) space.clip = intersection(space.clip, element.rect);
    }
    return element;
}

const UiElement* DrawList::pressTargetAt(Vec2 point) const {
    // Later elements are drawn over earlier ones, so the search runs from the end. One that takes
    // no presses lets the point through to those beneath.
    for (auto it = interface_.rbegin(); it != interface_.rend(); ++it)
        if (it->rect.contains(point) && it->clip.contains(point) && catchesPresses(*it->object)) return &*it;
    return nullptr;
}

} // namespace amorelle
