#include "story/CharacterControl.h"

#include "platform/Engine.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

namespace amorelle {
namespace {

constexpr float slideSeconds = 0.3f;
constexpr float faceSeconds = 0.4f;
constexpr float faceDelaySeconds = 0.4f;

} // namespace

void CharacterControl::chekPosioinAndStart() {
    started_ = true;
    // Started again: the tweens of the last start give way to the new ones.
    for (TweenRef<Vec3>* slide : {&show_pos_tween, &unshow_pos_tween}) slide->kill();
    for (TweenRef<Color>* face : {&animateFace, &animateFace_toDefault}) face->kill();
    whiteColor = {1, 1, 1, 1};
    clearColor = {1, 1, 1, 0};
    startPosition = transform().localPosition();

    TweenSystem& tweens = engine().tweens();
    auto moveTo = [this](const Vec3& position) { transform().setLocalPosition(position); };
    // Made once, paused, and restarted for every slide and fade.
    unshow_pos_tween = tweens.to<Vec3>(lifetime(), showPosition, startPosition, slideSeconds, moveTo)
                           .ease(Ease::OutQuad)
                           .keepAlive()
                           .paused()
                           .onComplete([this] { slideOutFinished(); });
    show_pos_tween = tweens.to<Vec3>(lifetime(), startPosition, showPosition, slideSeconds, moveTo)
                         .ease(Ease::OutQuad)
                         .keepAlive()
                         .paused()
                         .onComplete([this] { slideInFinished(); });
    if (animEmo) {
        animEmo->color = clearColor;
        animateFace = tweens
                          .to<Color>(lifetime(), clearColor, whiteColor, faceSeconds,
                                     [this](const Color& color) { animEmo->color = color; })
                          .delay(faceDelaySeconds)
                          .ease(Ease::OutQuad)
                          .keepAlive()
                          .paused()
                          .onComplete([this] { faceFadedIn(); });
    }
    if (currentEmo) {
        currentEmo->color = whiteColor;
        animateFace_toDefault = tweens
                                    .to<Color>(lifetime(), whiteColor, clearColor, faceSeconds,
                                               [this](const Color& color) { currentEmo->color = color; })
                                    .delay(faceDelaySeconds)
                                    .ease(Ease::OutQuad)
                                    .keepAlive()
                                    .paused()
                                    .onComplete([this] { faceFadedOut(); });
    }
}

// An order that arrives while a slide runs is kept and carried out when the slide ends: a line
// straight after a hide ("line, dress, line") would otherwise leave its speaker off stage.
void CharacterControl::showHidePerson(bool needShow) {
    startOnce();
    wantShown = needShow;
    if (!slideRunning()) nextSlide();
}

void CharacterControl::nextSlide() {
    if (needShowAfterUnshow) {
        if (showen) {
            // The swap's slide out counts as a slide too, so no tap lands while the old person leaves.
            showen = false;
            positionAnimated = true;
            unshow_pos_tween.restart();
            return;
        }
        curPerson = std::move(tempPerson);
        tempPerson.reset();
        needShowAfterUnshow = false;
        setFigure(curPerson ? curPerson->sprite : nullptr);
        if (currentEmo) {
            currentEmo->sprite = nullptr;
            currentEmo->color = whiteColor;
        }
    }
    if (curPerson && wantShown != showen) {
        showen = wantShown;
        positionAnimated = true;
        if (showen)
            show_pos_tween.restart();
        else
            unshow_pos_tween.restart();
        return;
    }
    positionAnimated = false;
    // A face ordered while the figure was off stage fades in once it stands; one that stays off stage
    // (or a presenter with nobody to show) takes the face at once, so the story never waits for it.
    if (needAnimateFace) {
        needAnimateFace = false;
        if (showen && animateFace.alive())
            animateFace.restart();
        else
            faceFadedIn();
    }
}

void CharacterControl::slideOutFinished() {
    nextSlide();
}

void CharacterControl::slideInFinished() {
    nextSlide();
}

void CharacterControl::UpdateCharacterWithPerson(std::shared_ptr<Person> person, bool /*needUpdateSkin*/) {
    if (curPerson) {
        if (curPerson == person) return;
        if (showen) {
            tempPerson = std::move(person);
            needShowAfterUnshow = true;
            // The newcomer starts without the old person's face.
            currentEmotion = DialogueEmotion::Default;
            return;
        }
        resetFace();
    }
    curPerson = std::move(person);
    setFigure(curPerson ? curPerson->sprite : nullptr);
}

int CharacterControl::getSpriteIndexForEmotion(DialogueEmotion emotion) const {
    // A person's faces are ordered Angry, Fear, Sad, Happy, Surprised, Thinked.
    switch (emotion) {
    case DialogueEmotion::Happy:
        return 3;
    case DialogueEmotion::Sad:
        return 2;
    case DialogueEmotion::Surprised:
        return 4;
    case DialogueEmotion::Fear:
        return 1;
    case DialogueEmotion::Angry:
        return 0;
    case DialogueEmotion::Thinked:
        return 5;
    default:
        return 0;
    }
}

std::shared_ptr<Sprite> CharacterControl::getSpriteForEmotion(DialogueEmotion emotion) const {
    const std::shared_ptr<Person>& person = needShowAfterUnshow ? tempPerson : curPerson;
    return person ? faceFor(*person, emotion) : nullptr;
}

std::shared_ptr<Sprite> CharacterControl::faceFor(const Person& person, DialogueEmotion emotion) const {
    return person.getSpriteForIndex(getSpriteIndexForEmotion(emotion));
}

void CharacterControl::UpdateCharacterWithEmotion(DialogueEmotion emotion) {
    startOnce();
    if (emotion == currentEmotion && !needShowAfterUnshow) return;
    const bool toDefault = emotion == DialogueEmotion::Default;
    if (animEmo) animEmo->sprite = toDefault ? nullptr : getSpriteForEmotion(emotion);
    emotionAnimated = true;
    if (!showen || needShowAfterUnshow) {
        if (toDefault && currentEmo) currentEmo->sprite = nullptr;
        needAnimateFace = true;
    } else if (toDefault) {
        if (animateFace_toDefault.alive())
            animateFace_toDefault.restart();
        else
            faceFadedOut();
    } else {
        if (animateFace.alive())
            animateFace.restart();
        else
            faceFadedIn();
    }
    currentEmotion = emotion;
}

void CharacterControl::faceFadedIn() {
    if (currentEmo && animEmo) currentEmo->sprite = animEmo->sprite;
    if (animEmo) animEmo->color = clearColor;
    needAnimateFace = false;
    emotionAnimated = false;
}

void CharacterControl::faceFadedOut() {
    if (currentEmo) {
        currentEmo->sprite = nullptr;
        currentEmo->color = whiteColor;
    }
    needAnimateFace = false;
    emotionAnimated = false;
}

void CharacterControl::setFigure(const std::shared_ptr<Sprite>& sprite) {
    if (spriteRenderer) spriteRenderer->sprite = sprite;
}

void CharacterControl::resetFace() {
    currentEmotion = DialogueEmotion::Default;
    if (currentEmo) {
        currentEmo->sprite = nullptr;
        currentEmo->color = whiteColor;
    }
}

} // namespace amorelle
