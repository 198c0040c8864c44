/*
 * Flies a picture between a tile's place and the centre of destRect, growing it from smallScale to
 * full size on the way out and shrinking it on the way back. Each direction is a pair of tweens,
 * one for position and one for scale, kept alive after the first flight and restarted for later
 * ones. AnimateToBigFrom() stores its starting point in lastPos, and AnimateToSmall() returns
 * there, so the outward flight has to come first.
 */
#include "flow/SelectEpisodeUI_AnimateImage.h"

#include "flow/EpisodeUI.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/RectTransform.h"
#include "platform/TweenSystem.h"

namespace amorelle {

// An object that cannot be placed gives the canvas origin, so callers get a usable point without a
// check.
Vec3 SelectEpisodeUI_AnimateImage::canvasPosition(const GameObject& object) {
    const auto placed = DrawList::place(object);
    if (!placed) return {};
    const Vec2 centre = placed->rect.center();
    return {centre.x, centre.y, 0};
}

// Turns a canvas point into an offset from the parent's centre: with the parent centred at (360,
// 640), the point (100, 900) becomes (-260, 260).
void SelectEpisodeUI_AnimateImage::moveTo(const Vec3& position) {
    RectTransform* rect = gameObject().rectTransform();
    const GameObject* parent = gameObject().parent();
    if (!rect || !parent) return;
    // The picture hangs from its parent's centre.
    const Vec3 origin = canvasPosition(*parent);
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    rect->anchoredPosition = {position.x - origin.x, position.y - origin.y};
}

// The completion handler sits on the position tween alone, so a flight of two tweens emits
// animationCompleted once.
void SelectEpisodeUI_AnimateImage::makeToCenter(Vec3 from) {
    TweenSystem& tweens = engine().tweens();
    const Vec3 to = destRect ? canvasPosition(*destRect) : Vec3{};
    toCenter = tweens.to<Vec3>(lifetime(), from, to, durat, [this](const Vec3& p) { moveTo(p); })
                   .ease(ease)
                   .keepAlive()
                   .onComplete([this] { animationCompleted.emit(); });
    toCenterSize = tweens
                       .to<Vec3>(lifetime(), {smallScale, smallScale, 1}, {1, 1, 1}, durat,
                                 [this](const Vec3& scale) { transform().setLocalScale(scale); })
                       .ease(ease)
                       .keepAlive();
}

void SelectEpisodeUI_AnimateImage::start() {
    // A flight may have been asked for before start() ran; its tweens are then left as they are.
    if (toCenter.alive()) return;
    moveTo(destRect ? canvasPosition(*destRect) : Vec3{});
    makeToCenter({});
    toCenter.pause();
    toCenterSize.pause();
}

void SelectEpisodeUI_AnimateImage::AnimateToBigFrom(Vec3 position) {
    lastPos = position;
    if (image) coverFrame(*image, heightFor, widthFor);
    if (toCenter.alive()) {
        // The tween is reused, so the new tile's position has to replace the start value of the
        // previous flight before the restart.
        toCenter.changeStartValue(position);
        if (destRect) toCenter.changeEndValue(canvasPosition(*destRect));
    } else {
        moveTo(position);
        makeToCenter(position);
    }
    toCenter.restart();
    toCenterSize.restart();
}

void SelectEpisodeUI_AnimateImage::AnimateToSmall() {
    const Vec3 from = destRect ? canvasPosition(*destRect) : Vec3{};
    if (fromCenter.alive()) {
        fromCenter.changeEndValue(lastPos);
    } else {
        TweenSystem& tweens = engine().tweens();
        fromCenter = tweens.to<Vec3>(lifetime(), from, lastPos, durat, [this](const Vec3& p) { moveTo(p); })
                         .ease(ease)
                         .keepAlive()
                         .onComplete([this] { animationCompleted.emit(); });
        fromCenterSize = tweens
                             .to<Vec3>(lifetime(), {1, 1, 1}, {smallScale, smallScale, 1}, durat,
                                       [this](const Vec3& scale) { transform().setLocalScale(scale); })
                             .ease(ease)
                             .keepAlive();
    }
    fromCenter.restart();
    fromCenterSize.restart();
}

} // namespace amorelle
