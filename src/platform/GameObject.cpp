/*
 * Keeps the scene tree consistent while objects are shown, moved and given components. An object
 * is owned by exactly one list, its parent's children or its scene's roots, and moving it means
 * detaching it from one list and pushing it onto another. Each object caches whether it and all
 * its ancestors are active; changes to the flag or the parent go through refreshActiveInHierarchy,
 * which passes them down and tells the components.
 */
#include "platform/GameObject.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Scene.h"

#include <algorithm>
#include <stdexcept>

namespace amorelle {

// A child made under an inactive parent starts inactive, and one made under an object being
// destroyed counts as destroyed with it.
GameObject::GameObject(std::string name, Scene& scene, GameObject* parent)
    : name_(std::move(name)), scene_(&scene), parent_(parent), transform_(*this),
      activeInHierarchy_(!parent || parent->activeInHierarchy()),
      destroyRequested_(parent && parent->destroyRequested()) {}

GameObject::~GameObject() = default;

Engine& GameObject::engine() const {
    return scene_->engine();
}

RectTransform& GameObject::addRectTransform() {
    if (!rect_) rect_ = std::make_unique<RectTransform>();
    return *rect_;
}

void GameObject::setActive(bool active) {
    engine().requireMainThread("an object was shown or hidden");
    if (active == activeSelf_) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
}

// Stops where the cached value does not change: a child switched off itself stays off when its
// parent is shown, and its subtree is not walked. The new value is stored before the components
// hear of it, so their hooks read the current state.
void GameObject::refreshActiveInHierarchy() {
    const bool active = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    // By index: a hook may add components or children while this runs.
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->refreshLive();
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->refreshActiveInHierarchy();
}

// For "Panel/Button" the head is "Panel" and the rest is searched inside that child. Only the
// first child with a matching name is entered, so a second "Panel" holding the button is not
// tried.
GameObject* GameObject::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& child : children_)
        if (child->name() == head)
            return slash == std::string_view::npos ? child.get() : child->find(path.substr(slash + 1));
    return nullptr;
}

GameObject& GameObject::createChild(std::string name) {
    engine().requireMainThread("an object was made");
    children_.push_back(std::make_unique<GameObject>(std::move(name), *scene_, this));
    return *children_.back();
}

// The caller becomes the owner and must put the object into a list again, or it is freed. parent_
// and scene_ still hold the old place until the caller changes them.
std::unique_ptr<GameObject> GameObject::detach() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    return self;
}

void GameObject::setScene(Scene& scene) {
    scene_ = &scene;
    for (auto& child : children_) child->setScene(scene);
}

void GameObject::setParent(GameObject* newParent) {
    engine().requireMainThread("an object was moved to another parent");
    if (newParent == parent_) return;
    // Checked before detaching, so a refused move leaves the tree untouched.
    for (const GameObject* above = newParent; above; above = above->parent_)
        if (above == this) throw std::logic_error("an object cannot be put under itself: " + name_);
    std::unique_ptr<GameObject> self = detach();
    parent_ = newParent;
    if (newParent) {
        setScene(newParent->scene());
        newParent->children_.push_back(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    refreshActiveInHierarchy();
}

size_t GameObject::siblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    return static_cast<size_t>(it - siblings.begin());
}

void GameObject::setSiblingIndex(size_t index) {
    engine().requireMainThread("an object was moved among its siblings");
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    const size_t from = siblingIndex();
    // The list holds at least this object, so size - 1 cannot wrap. The index is the final
    // position: moving A to 2 in A B C D gives B C A D.
    index = std::min(index, siblings.size() - 1);
    std::unique_ptr<GameObject> self = std::move(siblings[from]);
    siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(from));
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

void GameObject::setAsLastSibling() {
    const auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    setSiblingIndex(siblings.size() - 1);
}

// The component has its owner and its place in the list before awake runs, so the hook can already
// use its object. The reference stays valid if awake adds more components, since the list holds
// pointers.
void GameObject::attach(std::unique_ptr<Component> component) {
    Component& added = *component;
    added.owner_ = this;
    components_.push_back(std::move(component));
    engine().registerComponent(added);
    added.awake();
    added.refreshLive();
}

void GameObject::destroy() {
    engine().destroyLater(*this);
}

void GameObject::dontDestroyOnLoad() {
    engine().requireMainThread("an object was moved to the survivors");
    if (parent_) {
        Log::warning("only a root object survives scene loads; moving " + name_ + " to the root");
        setParent(nullptr);
    }
    Scene& survivors = engine().scenes().persistentScene();
    if (scene_ == &survivors) return;
    // No active refresh is needed: a root's state depends on its own flag alone, and that does not
    // change here.
    std::unique_ptr<GameObject> self = detach();
    setScene(survivors);
    survivors.roots_.push_back(std::move(self));
}

} // namespace amorelle
