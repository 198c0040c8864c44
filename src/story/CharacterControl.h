#pragma once

#include "story/Person.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Tween.h"
#include "story/DialogueReplica.h"

#include <memory>

namespace amorelle {

class Sprite;
class SpriteRenderer;

// Puts one character on the stage: slides the figure in from off stage and out again, swaps one
// person for another through a slide out and in, and cross-fades the face overlay between emotions.
class CharacterControl : public Component {
public:
    // Set in the scene.
    SpriteRenderer* spriteRenderer = nullptr;
    Vec3 showPosition;
    // Off stage: where the presenter stands when the scene starts.
    Vec3 startPosition;
    // Optional face overlays: the one on screen and the one fading in over it.
    SpriteRenderer* currentEmo = nullptr;
    SpriteRenderer* animEmo = nullptr;

    TweenRef<Vec3> show_pos_tween;
    TweenRef<Vec3> unshow_pos_tween;
    TweenRef<Color> animateFace;
    TweenRef<Color> animateFace_toDefault;

    const std::shared_ptr<Person>& CurPerson() const { return curPerson; }
    DialogueEmotion currentEmotion = DialogueEmotion::Default;

    // The story takes no taps while this holds.
    bool isAnimated() const { return emotionAnimated || positionAnimated; }
    bool isShown() const { return showen; }

    void showHidePerson(bool needShow);

    virtual void chekPosioinAndStart();
    virtual void UpdateCharacterWithPerson(std::shared_ptr<Person> person, bool needUpdateSkin);
    void UpdateCharacterWithPerson(std::shared_ptr<Person> person) {
        UpdateCharacterWithPerson(std::move(person), true);
    }
    virtual int getSpriteIndexForEmotion(DialogueEmotion emotion) const;
    virtual std::shared_ptr<Sprite> getSpriteForEmotion(DialogueEmotion emotion) const;
    // The face this presenter would show for the person's emotion, none past the person's faces.
    std::shared_ptr<Sprite> faceFor(const Person& person, DialogueEmotion emotion) const;
    virtual void UpdateCharacterWithEmotion(DialogueEmotion emotion);

    // Kept for the scenes that still call them; the stage needs neither.
    void UpdateCharacterWithId(int) {}
    void updatePositionCostilVerstka() {}

protected:
    // The story may give its first orders before this presenter's own start: they start it first.
    void start() override { startOnce(); }
    void startOnce() {
        if (!started_) chekPosioinAndStart();
    }

    std::shared_ptr<Person> curPerson;
    std::shared_ptr<Person> tempPerson;
    bool showen = false;
    bool needAnimateFace = false;
    bool emotionAnimated = false;
    bool positionAnimated = false;
    bool needShowAfterUnshow = false;
    // The last show or hide order, carried out once the running slide ends.
    bool wantShown = false;
    bool started_ = false;
    Color clearColor{1, 1, 1, 0};
    Color whiteColor{1, 1, 1, 1};

private:
    bool slideRunning() const { return show_pos_tween.isPlaying() || unshow_pos_tween.isPlaying(); }
    void setFigure(const std::shared_ptr<Sprite>& sprite);
    void resetFace();
    // Starts the slide the orders still ask for, or settles the presenter when none is due.
    void nextSlide();
    void slideOutFinished();
    void slideInFinished();
    void faceFadedIn();
    void faceFadedOut();
};

} // namespace amorelle
