/*
 * Moves the background along x in three ways: moveTo() slides between framing positions,
 * setBGOffset() places it at a pan position, and doMove() runs a chain in which the end of each
 * pan starts the next. A pan position p becomes x = -p * amplitude, so the amplitude is measured
 * before either use. When a chain ends, the framing positions are set anew around the stopping
 * point, and later slides work from there.
 */
#include "story/BG_Mover.h"

#include "persistence/EpisodeData.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/NumberText.h"
#include "platform/SpriteRenderer.h"
#include "platform/Transform.h"

#include <cmath>

namespace amorelle {
namespace {

constexpr float sideSlideSeconds = 0.3f;

Camera* firstCamera(Engine& engine) {
    for (Scene* scene : engine.scenes().scenesInOrder())
        for (const auto& root : scene->roots())
            if (Camera* found = root->getComponentInChildren<Camera>()) return found;
    return nullptr;
}

// Without a progress object or a current record the position is not kept.
void recordPanPosition(StoryProgress* progress, float p) {
    if (EpisodeData* record = progress ? progress->record() : nullptr) record->updateLastBGPosition(p);
}

} // namespace

void BG_Mover::prepare() {
    if (prepared_) return;
    prepared_ = true;
    spriteRenderer = gameObject().getComponent<SpriteRenderer>();
    myTranse = &transform();
    zpos = myTranse->localPosition().z;
    // mini_amplitude is read here and again after a panorama; a change in between does not move
    // the framing positions.
    pos_center = {0, 0, zpos};
    pos_left = {-mini_amplitude, 0, zpos};
    pos_right = {mini_amplitude, 0, zpos};
    showPosition = startPosition = myTranse->localPosition();
    // One slide tween serves every moveTo(), which sets both of its ends before restarting it.
    myTweener = engine()
                    .tweens()
                    .to<Vec3>(lifetime(), startPosition, showPosition, sideSlideSeconds,
                              [this](const Vec3& position) { myTranse->setLocalPosition(position); })
                    .ease(Ease::OutQuad)
                    .keepAlive()
                    .paused();
}

Vec3 BG_Mover::framingPosition(BG_Position position) const {
    switch (position) {
    case BG_Position::Right:
        return pos_right;
    case BG_Position::Left:
        return pos_left;
    case BG_Position::Centred:
        return pos_center;
    }
    // Reached only by a number outside the enum.
    return {};
}

void BG_Mover::moveTo(BG_Position target, bool animate) {
    prepare();
    // curBG_pos changes as soon as a slide is ordered, so repeating the order midway does not
    // restart it.
    if (target == curBG_pos) return;
    // Starting from the actual place lets a slide turn round midway without a jump.
    startPosition = myTranse->localPosition();
    showPosition = framingPosition(target);
    if (animate) {
        myTweener.changeStartValue(startPosition).changeEndValue(showPosition).restart();
    } else {
        // A slide still running would overwrite the placement.
        myTweener.pause();
        myTranse->setLocalPosition(showPosition);
    }
    curBG_pos = target;
}

void BG_Mover::measureAmplitude() {
    Camera* view = camera ? camera : firstCamera(engine());
    const Vec2 screen = Canvas::screenSize();
    // orthographicSize is half the view's height. With size 5 and aspect 0.5 the view is 5 wide,
    // and a picture 15 wide gives an amplitude of 5.
    const float viewWidth = view ? 2 * view->aspect(screen) * view->orthographicSize : 0;
    if (!view) Log::warning("BG_Mover: no camera to measure the view, the whole picture counts as overhang");
    const float pictureWidth = spriteRenderer ? spriteRenderer->worldBounds().width : 0;
    amplitude = (pictureWidth - viewWidth) / 2;
}

void BG_Mover::setBGOffset(float p) {
    prepare();
    // Without a picture nothing is moved or recorded.
    if (!spriteRenderer) return;
    measureAmplitude();
    // A side slide still running would carry the picture away from where it was put.
    myTweener.pause();
    // The picture moves against the pan: with amplitude 5, p = 0.4 puts it at x = -2.
    myTranse->setLocalPosition({-p * amplitude, 0, zpos});
    recordPanPosition(progress, p);
}

void BG_Mover::doMove(std::vector<float> moves, std::function<void(bool)> result) {
    prepare();
    measureAmplitude();
    movesIterations = std::move(moves);
    // One before the first, because doMoveIterations() advances before it reads. An empty list
    // therefore ends at once, and the callback runs before doMove() returns.
    moveIterator = -1;
    locked = true;
    resultPanorama = std::move(result);
    doMoveIterations();
}

void BG_Mover::doMoveIterations() {
    ++moveIterator;
    if (static_cast<size_t>(moveIterator) >= movesIterations.size()) {
        // The framing, the lock and the record are settled before the callback runs, so it finds
        // the panorama finished.
        recalculatePositions();
        locked = false;
        if (!movesIterations.empty()) recordPanPosition(progress, movesIterations.back());
        // Moved out first, so that a callback which starts another panorama does not lose the new
        // callback.
        std::function<void(bool)> result = std::move(resultPanorama);
        resultPanorama = nullptr;
        if (result) result(true);
        return;
    }
    const Vec3 from = myTranse->localPosition();
    const Vec3 to{-movesIterations[static_cast<size_t>(moveIterator)] * amplitude, 0, zpos};
    // The time follows the distance: 8 units at 0.25 s each take 2 s.
    panoramaTweener = engine()
                          .tweens()
                          .to<Vec3>(lifetime(), from, to, std::abs(from.x - to.x) * speed,
                                    [this](const Vec3& position) { myTranse->setLocalPosition(position); })
                          .ease(Ease::InOutSine)
                          .delay(moveIterator == 0 ? 0 : delay)
                          .onComplete([this] { doMoveIterations(); });
}

void BG_Mover::recalculatePositions() {
    const float x = myTranse->localPosition().x;
    const float m = mini_amplitude;
    const float a = amplitude;
    // Framing around where the pan stopped, pulled inwards so that no framing runs past an edge.
    if (x < 0)
        pos_center = x - m < -a ? Vec3{m - a, 0, zpos} : Vec3{x, 0, zpos};
    else
        pos_center = x + m > a ? Vec3{a - m, 0, zpos} : Vec3{x, 0, zpos};
    pos_left = {pos_center.x - m, 0, zpos};
    pos_right = {pos_center.x + m, 0, zpos};
}

} // namespace amorelle
