/*
 * Shows an overlay for the item on offer. On start it builds paused fades, fills in the texts and
 * picture, and plays the fade-in; closeWindow plays the fade-out and, after the same time, has
 * animateComplete ask the game manager to close the scene. The fades are found again only by their
 * two ids, so makeFades has to run before either id is played. The small components at the end
 * restart tweens by id or turn their object each frame.
 */
#include "flow/UseItemController.h"

#include "story/SpritedDecription.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/RectTransform.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"

namespace amorelle {
namespace {

constexpr const char* showId = "showWindow";
constexpr const char* hideId = "hideWindow";

} // namespace

// Prepares two paused tweens for the element's Image, or for its Text if it has no Image; an
// element with neither is skipped.
void UseItemController::makeFades(GameObject& element) {
    TweenSystem& tweens = engine().tweens();
    Graphic* graphic = element.getComponent<Image>();
    if (!graphic) graphic = element.getComponent<Text>();
    if (!graphic) return;
    // Both keep the element's own colour and move only its alpha.
    auto alphaSetter = [graphic, owner = element.lifetime()](float alpha) {
        // The tween system may still call this after the element is gone, when the raw graphic
        // pointer would dangle.
        if (owner.alive()) graphic->color = graphic->color.withAlpha(alpha);
    };
    tweens.to<float>(element.lifetime(), 1, 0, durat, alphaSetter).id(hideId).ease(Ease::OutQuad).paused();
    tweens.to<float>(element.lifetime(), 0, 1, durat, alphaSetter).id(showId).ease(Ease::OutQuad).paused();
}

void UseItemController::start() {
    // Covers the root, its children and its grandchildren; anything deeper gets no fade of its
    // own.
    if (transForFade) {
        makeFades(*transForFade);
        for (const auto& child : transForFade->children()) {
            makeFades(*child);
            for (const auto& grandChild : child->children()) makeFades(*grandChild);
        }
    }
    MyGameManager* manager = MyGameManager::instance;
    if (manager && manager->itemOffer.currentItem()) {
        const SpritedDecription& item = *manager->itemOffer.currentItem();
        const Localization& texts = Localization::instance();
        if (text) text->setText(texts.getText(manager->itemOffer.isUseItem() ? "Использовать" : "Взять"));
        if (actionText) actionText->setText(texts.selectedIndex() != 0 ? item.Description() : item.Title());
        if (image) {
            image->sprite = item.Sprite();
            if (RectTransform* rect = image->gameObject().rectTransform(); rect && item.Sprite())
                rect->placeAt({0.5f, 0.5f}, item.Sprite()->pixelSize());
        }
    }
    engine().tweens().playById(showId);
}

void UseItemController::closeWindow() {
    // A second tap during the fade would otherwise start the fade and its closing timer again.
    if (closing_) return;
    closing_ = true;
    engine().tweens().playById(hideId);
    // The fades all last durat: one more of the same length tells when they are done.
    engine().tweens().to<float>(lifetime(), 0, 1, durat, [](float) {}).onComplete(guarded(lifetime(), [this] {
        animateComplete();
    }));
}

void UseItemController::animateComplete() {
    if (MyGameManager::instance) MyGameManager::instance->closeAdditiveScene(sceneNames::showItem);
}

void AnimTweenPlayName::StartTween() {
    engine().tweens().restartById(TweenName);
}

void PlayTweenName::playTweenName(const std::string& id) {
    engine().tweens().restartById(id);
}

void RotateCube::update(float deltaSeconds) {
    Transform& own = gameObject().transform();
    // Scaling by the frame time keeps the speed independent of the frame rate: 90 degrees per
    // second over 0.5 s adds 45.
    own.setLocalRotation(own.localRotation() + static_cast<float>(Degree_per_second) * deltaSeconds);
}

} // namespace amorelle
