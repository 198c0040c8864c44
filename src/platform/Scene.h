#pragma once

#include "platform/GameObject.h"

#include <memory>
#include <string>
#include <vector>

namespace amorelle {

class Engine;

// The objects one scene load made: the single scene, an overlay, or the scene of survivors.
class Scene {
public:
    enum class Kind { Single, Overlay, Persistent };

    Scene(Engine& engine, std::string name, Kind kind)
        : engine_(engine), name_(std::move(name)), kind_(kind) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Kind kind() const { return kind_; }
    Engine& engine() const { return engine_; }

    GameObject& createObject(std::string name);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // A root by name, or a path below it separated by '/'.
    GameObject* find(std::string_view path) const;

private:
    friend class GameObject;
    friend class Engine;

    Engine& engine_;
    std::string name_;
    Kind kind_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

} // namespace amorelle
