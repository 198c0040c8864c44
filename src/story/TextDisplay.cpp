/*
 * Shows the dialogue bubble, with its slide, its fade, the typing of its letters and the answer
 * options that may follow. Line, name and bubble kind are stored first, and showTextFrom then puts
 * them on screen. If a bubble is already up, it leaves first and the new one enters after a delay.
 * The paused flag is set while a bubble moves and cleared when the movement ends or, if options
 * were requested, when the player picks one.
 */
#include "story/TextDisplay.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Text.h"
#include "story/DialogVariantsUI.h"

namespace amorelle {

namespace {

// Characters as the player sees them: UTF-8 continuation bytes do not count.
size_t characterCount(const std::string& text) {
    size_t count = 0;
    // A continuation byte has the top bits 10: "é" is C3 A9, where C3 counts and A9 does not,
    // giving 1.
    for (unsigned char byte : text) count += (byte & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

} // namespace

void TextDisplay::start() {
    prepare();
}

void TextDisplay::update(float deltaSeconds) {
    reveal_.advance(deltaSeconds);
}

// Reaches the bubble's root and two levels below it; anything nested deeper gets no fade and keeps
// its own alpha.
template <typename F> void TextDisplay::forFadedObjects(F&& each) {
    each(*textview);
    for (const auto& child : textview->children()) {
        each(*child);
        for (const auto& grandchild : child->children()) each(*grandchild);
    }
}

// Must read the same coordinate that setPosition writes: the anchored position with a
// RectTransform, the local position without one.
Vec3 TextDisplay::restPosition() const {
    if (const RectTransform* rect = textview->rectTransform())
        return {rect->anchoredPosition.x, rect->anchoredPosition.y, 0};
    return textview->transform().localPosition();
}

void TextDisplay::setPosition(Vec3 position) {
    if (RectTransform* rect = textview->rectTransform())
        rect->anchoredPosition = position.xy();
    else
        textview->transform().setLocalPosition(position);
}

// Made once, on the first need: the scene may ask for a bubble before this component has started.
void TextDisplay::prepare() {
    // A second run would take a bubble in mid-slide for the rest position and register another set
    // of fades under the same ids.
    if (prepared_) return;
    prepared_ = true;
    if (bubleImage) bubleRect = bubleImage->gameObject().rectTransform();
    const Vec3 rest = restPosition();
    rest_ = rest;
    const Vec3 lifted{rest.x, rest.y + lift, 0};
    TweenSystem& tweens = engine().tweens();
    // The slides are built once, paused and kept alive, so each bubble only restarts them. Their
    // completion handlers are what moves the bubble on to its next state.
    auto move = [&](Vec3 from, Vec3 to, float seconds, std::function<void()> done) {
        return tweens.to<Vec3>(lifetime(), from, to, seconds, [this](const Vec3& p) { setPosition(p); })
            .ease(Ease::OutQuad)
            .keepAlive()
            .paused()
            .onComplete(std::move(done));
    };
    show_pos_left = move(fromLeft, rest, showSeconds, [this] { afterShow(); });
    show_pos_right = move(fromRight, rest, showSeconds, [this] { afterShow(); });
    show_pos_centr = move(lifted, rest, showSeconds, [this] { afterShow(); });
    unshow_pos = move(rest, lifted, unshowSeconds, [this] { afterUnshow(); });

    forFadedObjects([this](GameObject& object) { makeFades(object); });
}

// Fades are kept alive and restarted by id for every bubble; the bubble starts hidden.
void TextDisplay::makeFades(GameObject& object) {
    // The parts share the ids "fadein" and "fadeout", so a single restartById call fades the whole
    // bubble.
    TweenSystem& tweens = engine().tweens();
    if (Image* image = object.getComponent<Image>()) {
        auto setAlpha = [image](const float& alpha) { image->color.a = alpha; };
        tweens.to<float>(object.lifetime(), 1, 0, durat, setAlpha)
            .id("fadeout")
            .ease(Ease::OutQuad)
            .keepAlive()
            .paused();
        tweens.to<float>(object.lifetime(), 0, 1, durat, setAlpha)
            .id("fadein")
            .ease(Ease::OutQuad)
            .keepAlive()
            .paused();
        image->color.a = 0;
    } else if (Text* label = object.getComponent<Text>()) {
        auto setColor = [label](const Color& color) { label->color = color; };
        // The colour is captured here, once; a label recoloured later goes back to this colour at
        // its next fade.
        const Color shown = label->color.withAlpha(1);
        const Color hidden = label->color.withAlpha(0);
        tweens.to<Color>(object.lifetime(), shown, hidden, durat, setColor)
            .id("fadeout")
            .ease(Ease::OutQuad)
            .keepAlive()
            .paused();
        tweens.to<Color>(object.lifetime(), hidden, shown, durat, setColor)
            .id("fadein")
            .ease(Ease::OutQuad)
            .keepAlive()
            .paused();
        label->color = hidden;
    }
}

// Only stores the values; the screen changes at putTextIn. If several lines arrive while the old
// bubble leaves, the last one is shown.
void TextDisplay::setNextDisplayText(std::string line, std::string name) {
    nextDisplayString = std::move(line);
    nextDisplayPersonaName = std::move(name);
}

void TextDisplay::changeBubleType(int kind) {
    nextBubleType = kind == 0 ? BubleType::Think : BubleType::Talk;
}

void TextDisplay::putTextIn() {
    text->setText(nextDisplayString);
    // Laid out at once because changeBuble chooses the picture by the line count of the new text.
    text->layout();
    if (personaName) personaName->setText(nextDisplayPersonaName);
}

void TextDisplay::showTextFrom(Direction direction) {
    prepare();
    // A bubble still on its way out finishes going first, hurried or not.
    if (hurried_ && !unshow_pos.isPlaying()) {
        showAtOnce(direction);
        return;
    }
    // showed stays true until the exit slide has ended, so a request made during the exit also
    // waits for afterUnshow.
    if (showed) {
        neededDirection = direction;
        needShow = true;
        unshowTextView();
        return;
    }
    putTextIn();
    changeBuble(nextBubleType, direction);
    // Begun after changeBuble, so the bubble is sized for the whole line and does not grow as
    // letters appear.
    reveal_.begin(*text, lettersPerSecond);
    shownFrom_ = direction;
    switch (direction) {
    case Direction::Center:
        show_pos_centr.restart();
        break;
    case Direction::Right:
        show_pos_right.restart();
        break;
    case Direction::Left:
        show_pos_left.restart();
        break;
    }
    paused = true;
    engine().tweens().restartById("fadein");
    showed = true;
}

// Sets directly the end state that the slide and fade would reach: rest position, full alpha,
// whole text.
void TextDisplay::showAtOnce(Direction direction) {
    putTextIn();
    changeBuble(nextBubleType, direction);
    shownFrom_ = direction;
    reveal_.begin(*text, 0);
    setPosition(rest_);
    forFadedObjects([](GameObject& object) {
        if (Image* image = object.getComponent<Image>())
            image->color.a = 1;
        else if (Text* label = object.getComponent<Text>())
            label->color = label->color.withAlpha(1);
    });
    showed = true;
    needShow = false;
    // No slide runs here to call this on completion, and without it paused would not be cleared
    // nor the options opened.
    afterShow();
}

void TextDisplay::replaceShownLine(std::string line) {
    // Stored even when no bubble is up or it is leaving, so a bubble still waiting to enter picks
    // up the new words.
    nextDisplayString = std::move(line);
    if (!showed || leaving_ || !text) return;
    putTextIn();
    // The new text may take a different number of lines, so the picture is chosen again, for the
    // side the bubble came from.
    changeBuble(nextBubleType, shownFrom_);
    // The new language's words appear whole, even mid-typing: the letters typed so far mean nothing there.
    reveal_.begin(*text, 0);
}

void TextDisplay::UnshowText() {
    // Cancels a bubble queued behind this one, which afterUnshow would otherwise bring in.
    needShow = false;
    unshowTextView();
}

void TextDisplay::unshowTextView() {
    prepare();
    // Returns before paused is set: with no exit slide, afterUnshow would not come to clear it.
    if (!showed) return;
    paused = true;
    leaving_ = true;
    unshow_pos.restart();
    engine().tweens().restartById("fadeout");
}

void TextDisplay::afterUnshow() {
    // Cleared before the next bubble is started; otherwise showTextFrom would send it out again
    // instead of showing it. When another bubble is due, paused stays set through the delay.
    showed = false;
    leaving_ = false;
    if (needShow)
        startRoutine(showAfterDelay());
    else
        paused = false;
}

Routine TextDisplay::showAfterDelay() {
    co_await WaitSeconds{delayReplica};
    // Read after the wait, so a line stored during the delay is the one shown.
    putTextIn();
    showTextFrom(neededDirection);
}

void TextDisplay::afterShow() {
    if (needVariants && dialogVariantsUI) {
        // The question is read whole before it is answered.
        reveal_.complete();
        dialogVariantsUI->gameObject().setActive(true);
        // The request serves one bubble. Returning here leaves paused set until the pick handler
        // given in showVariants clears it.
        needVariants = false;
        return;
    }
    paused = false;
}

TextDisplay::BubbleLook TextDisplay::lookFor(BubleType kind, Direction direction, const std::string& line,
                                             int lineCount) const {
    // Three lines still fit the normal picture and four take the big one. Likewise a text of 20
    // characters gets the pivot 0.45 and one of 21 gets 0.5.
    const bool big = lineCount > 3;
    const float pivotX = characterCount(line) <= 20 ? 0.45f : 0.5f;
    if (kind == BubleType::Think) return {big ? think_Big : think, {pivotX, 1.15f}};
    switch (direction) {
    case Direction::Center:
        return {big ? talk_center_Big : talk_center, {pivotX, 0.53f}};
    case Direction::Right:
        return {big ? talk_right_Big : talk_right, {pivotX, 0.85f}};
    case Direction::Left:
        break;
    }
    return {big ? talk_left_Big : talk_left, {pivotX, 0.85f}};
}

void TextDisplay::changeBuble(BubleType kind, Direction direction) {
    // Relies on the text having been set and laid out by putTextIn.
    const BubbleLook look = lookFor(kind, direction, text->text(), text->lineCount());
    if (RectTransform* textRect = text->gameObject().rectTransform()) textRect->pivot = look.textPivot;
    // With no picture for this look, the previous picture and name plate stay as they are.
    if (!bubleImage || !look.sprite) return;
    bubleImage->sprite = look.sprite;
    if (!bubleRect) return;
    const Vec2 size = look.sprite->pixelSize();
    bubleRect->anchorMin = {0.5f, 0.5f};
    bubleRect->anchorMax = {0.5f, 0.5f};
    bubleRect->pivot = {0.5f, look.sprite->pivot().y};
    bubleRect->sizeDelta = size;
    bubleRect->anchoredPosition = {};
    if (!namePlate) return;
    namePlate->setActive(!nextDisplayPersonaName.empty());
    if (RectTransform* plate = namePlate->rectTransform()) {
        // On the top edge of the picture, over the speaker's side.
        const float top = (1 - look.sprite->pivot().y) * size.y;
        // Center shares the left side. For a picture 600 by 200 with pivot y 0.25 and a plate 140
        // wide, top is 0.75 * 200 = 150 and x is 0.5 * (300 - 70 - 30) = 100, negative unless the
        // direction is Right.
        const float side = direction == Direction::Right ? 0.5f : -0.5f;
        plate->anchoredPosition = {side * (size.x / 2 - plate->sizeDelta.x / 2 - 30), top};
    }
}

void TextDisplay::showVariants(const std::vector<DialogueCaseVariant>& options, bool needPay,
                               std::function<void(int)> callback) {
    // Only marks the options as wanted; afterShow opens them once the bubble has arrived, so this
    // has to be called before the bubble's entry ends.
    needVariants = true;
    dialogVariantsUI->prepareWith(options, needPay, needPoly,
                                  [this, callback = std::move(callback)](int picked) {
                                      // Cleared before the callback, which may show the next
                                      // bubble and set paused again; the other order would undo
                                      // that.
                                      paused = false;
                                      if (callback) callback(picked);
                                  });
}

void TextDisplay::showVariants(const std::vector<DialogueCaseVariant>& options,
                               std::function<void(int)> callback, bool fromPoly) {
    // Set before the call, since the overload it forwards to reads needPoly. The overload without
    // the flag resets it, so an earlier question's value does not carry over.
    needPoly = fromPoly;
    showVariants(options, true, std::move(callback));
}

void TextDisplay::showVariants(const std::vector<DialogueCaseVariant>& options,
                               std::function<void(int)> callback) {
    needPoly = false;
    showVariants(options, true, std::move(callback));
}

void TextDisplay::showDelta(const std::string& name, int value) {
    // Negative numbers bring their own sign: 3 gives "name +3", -2 gives "name -2" and 0 gives
    // "name 0". Without content the key itself is shown.
    const std::string shown = (services.content ? services.content->text(name) : name) +
                              (value > 0 ? " +" : " ") + std::to_string(value);
    if (reactionText) reactionText->setText(shown);
    if (reactionGameObject) reactionGameObject->setActive(true);
    engine().tweens().restartById("react_show");
}

} // namespace amorelle
