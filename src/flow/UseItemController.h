#pragma once

#include "platform/Component.h"

#include <string>

namespace amorelle {

class Image;
class Text;
class GameObject;

// The item overlay: the title (use or take), the item's picture and its text fade in over the
// story; closing fades them out and hands the story back its turn.
class UseItemController : public Component {
public:
    float durat = 0.3f;
    // Set in the scene.
    Text* text = nullptr;
    Text* actionText = nullptr;
    Image* image = nullptr;
    GameObject* transForFade = nullptr;

    // Bound to the end of the closing fades.
    void animateComplete();
    // The close button: plays the closing fades, which end in animateComplete.
    void closeWindow();
    void closeTaped() {}

protected:
    void start() override;

private:
    void makeFades(GameObject& element);
    bool closing_ = false;
};

// Restarts every tween with the id set in the scene.
class AnimTweenPlayName : public Component {
public:
    std::string TweenName;
    void StartTween();
};

// Restarts every tween with the id it is given.
class PlayTweenName : public Component {
public:
    void playTweenName(const std::string& id);
};

// Spins its object about the axis the player looks along, at a steady speed.
class RotateCube : public Component {
public:
    int Degree_per_second = 0;

protected:
    void update(float deltaSeconds) override;
};

} // namespace amorelle
