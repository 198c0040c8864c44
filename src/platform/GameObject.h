#pragma once

#include "platform/Component.h"
#include "platform/Lifetime.h"
#include "platform/RectTransform.h"
#include "platform/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace amorelle {

class Engine;
class Scene;

// A node of the scene tree: a name, an active flag, a transform (and for interface objects a
// rectangle transform), children it owns, and the components it owns.
class GameObject {
public:
    GameObject(std::string name, Scene& scene, GameObject* parent);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    // Interface objects carry one; nullptr for world objects.
    RectTransform* rectTransform() const { return rect_.get(); }
    RectTransform& addRectTransform();

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject& child(size_t index) const { return *children_[index]; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    // A direct child by name, or a path of names separated by '/'.
    GameObject* find(std::string_view path) const;
    GameObject& createChild(std::string name);
    // Moves this object under another parent (nullptr: a root of its scene), keeping local values.
    void setParent(GameObject* newParent);
    size_t siblingIndex() const;
    void setSiblingIndex(size_t index);
    void setAsLastSibling();

    template <typename T, typename... Args> T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *component;
        attach(std::move(component));
        return added;
    }
    template <typename T> T* getComponent() const {
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get()); match && !component->destroying_)
                return match;
        return nullptr;
    }
    template <typename T> std::vector<T*> getComponents() const {
        std::vector<T*> found;
        for (const auto& component : components_)
            if (auto* match = dynamic_cast<T*>(component.get()); match && !component->destroying_)
                found.push_back(match);
        return found;
    }
    // Depth first, this object included; inactive objects are skipped unless asked for.
    template <typename T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* own = getComponent<T>()) return own;
        for (const auto& child : children_)
            if (T* found = child->template getComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Takes the object and its children out at the end of the frame.
    void destroy();
    bool destroyRequested() const { return destroyRequested_; }

    // Moves this root object into the scene that survives single-scene loads.
    void dontDestroyOnLoad();

    Scene& scene() const { return *scene_; }
    Engine& engine() const;
    Lifetime::Watch lifetime() const { return lifetime_.watch(); }

private:
    friend class Engine;
    friend class Scene;

    void attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy();
    void setScene(Scene& scene);
    std::unique_ptr<GameObject> detach();

    std::string name_;
    Scene* scene_;
    GameObject* parent_;
    Transform transform_;
    std::unique_ptr<RectTransform> rect_;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    Lifetime lifetime_;
};

// The object's component of the type when it takes part in the frame (enabled, its object active): what
// a press reaches, and what a reader of the screen is told of.
template <typename T> T* liveOn(const GameObject& object) {
    T* found = object.getComponent<T>();
    return found && found->isActiveAndEnabled() ? found : nullptr;
}

} // namespace amorelle
