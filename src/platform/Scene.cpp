/*
 * Makes root objects, which the scene owns, and looks objects up by slash-separated path.
 */
#include "platform/Scene.h"

#include "platform/Engine.h"

namespace amorelle {

GameObject& Scene::createObject(std::string name) {
    engine_.requireMainThread("an object was made");
    roots_.push_back(std::make_unique<GameObject>(std::move(name), *this, nullptr));
    return *roots_.back();
}

// For "a/b/c" the first root named "a" searches for "b/c"; if it fails, later roots of that name
// are not tried.
GameObject* Scene::find(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const auto& root : roots_)
        if (root->name() == head)
            return slash == std::string_view::npos ? root.get() : root->find(path.substr(slash + 1));
    return nullptr;
}

} // namespace amorelle
