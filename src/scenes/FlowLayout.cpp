/*
 * Gives the flow scenes their common building blocks: pictures, texts, buttons, bars, cards and
 * dialog canvases. The helpers create or extend an object and return a reference, so callers can
 * go on adjusting it. Larger ones rest on smaller ones: pill uses addImage and label, and label
 * uses addText and fitting. Two components listen for a language change and look their key up
 * again, one for a visible text and one for a button's label.
 */
#include "scenes/FlowLayout.h"

#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"
#include "platform/TweenSystem.h"

namespace amorelle::flowLayout {

// The first text is set here and not when the component is added, because callers fill in key
// after addComponent.
void LocalizedText::start() {
    languageChanged_ = Localization::instance().languageChanged.connect([this](int) { show(); });
    show();
}

void LocalizedText::show() {
    if (auto* text = gameObject().getComponent<Text>()) text->setText(Localization::instance().getText(key));
}

// The figure comes first and no space is put between, so a space has to be part of the unit's
// text: "25" and " gems" give "25 gems". Without a count only the unit is shown.
std::string BalanceLabel::words() const {
    const std::string figure = count ? count->text() : std::string();
    return figure + Localization::instance().getText(unitKey);
}

// The path has neither folder nor extension: picture("logo") asks for "flow/logo" here, which
// loads "ui/flow/logo.png". A failed load is logged and gives null, so the image is still created,
// without a sprite.
std::shared_ptr<Sprite> uiPicture(std::string_view path) {
    auto sprite = Sprite::loadBuiltIn("ui/" + std::string(path) + ".png");
    if (!sprite) {
        Log::error(sprite.error());
        return nullptr;
    }
    return sprite.value();
}

GameObject& topBar(GameObject& canvas) {
    GameObject& bar = canvas.createChild("TopBar");
    RectTransform& rect = bar.addRectTransform();
    // Anchored to both top corners with a width difference of 0, the bar follows the canvas width;
    // the pivot on its top edge makes it hang down by topBarHeight.
    rect.anchorMin = {0, 1};
    rect.anchorMax = {1, 1};
    rect.pivot = {0.5f, 1};
    rect.sizeDelta = {0, topBarHeight};
    addImage(bar, nullptr, plum);
    return bar;
}

// Only listens, since labelled has already called show once. A component added without labelled
// would have to call show itself.
void LocalizedLabel::start() {
    languageChanged_ = Localization::instance().languageChanged.connect([this](int) { show(); });
}

void LocalizedLabel::show() {
    if (auto* button = gameObject().getComponent<Button>())
        button->label = Localization::instance().getText(key);
}

GameObject& labelled(GameObject& button, const char* key) {
    auto& label = button.addComponent<LocalizedLabel>();
    label.key = key;
    // Named at once, so that the scene's first frame already lists it.
    label.show();
    return button;
}

std::shared_ptr<Sprite> picture(std::string_view name) {
    return uiPicture("flow/" + std::string(name));
}

std::shared_ptr<Sprite> storyPicture(std::string_view name) {
    return uiPicture("story/" + std::string(name));
}

Text& addText(GameObject& object, float size, Color color, FontStyle style, TextAlign align) {
    auto& text = object.addComponent<Text>();
    text.setFontSize(size);
    text.setStyle(style);
    text.color = color;
    text.alignment = align;
    text.verticalAlignment = TextVerticalAlign::Middle;
    // Presses pass through the text to the button or picture it lies on.
    text.raycastTarget = false;
    return text;
}

// The smallest size is taken from the current one, so call this after setFontSize; a later change
// of size does not move it.
Text& fitting(Text& text) {
    text.minFontSize = text.fontSize() * fittingShare;
    return text;
}

Image& addImage(GameObject& object, std::shared_ptr<Sprite> sprite, Color color) {
    auto& image = object.addComponent<Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    return image;
}

Text& label(GameObject& parent, const char* name, const std::string& text, float size, Color color,
            Vec2 anchor, Vec2 box, Vec2 offset, FontStyle style) {
    GameObject& object = parent.createChild(name);
    object.addRectTransform().placeAt(anchor, box, offset);
    Text& shown = fitting(addText(object, size, color, style));
    shown.setText(text);
    return shown;
}

GameObject& pill(GameObject& parent, const char* name, const char* sprite, const std::string& text,
                 Vec2 anchor, Vec2 size, Vec2 offset, std::function<void()> onTap) {
    GameObject& object = parent.createChild(name);
    object.addRectTransform().placeAt(anchor, size, offset);
    addImage(object, picture(sprite));
    auto& button = object.addComponent<Button>();
    button.onClick.connect(std::move(onTap));
    // Set apart from the visible text below: a change of language has to update both, this one
    // through LocalizedLabel and the child "Label" through LocalizedText.
    button.label = text;
    const bool outlined = std::string_view(sprite) == "pill_outline";
    // The text box leaves 20 free at each side: a pill of 280 by 96 gets a box of 240 by 96. The
    // outlined sprite takes rose letters, every other one white.
    label(object, "Label", text, 36, outlined ? rose : white, {0.5f, 0.5f}, {size.x - 40, size.y});
    return object;
}

GameObject& overlayCanvas(Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& veil = canvas.createChild("Veil");
    veil.addRectTransform().stretch();
    // The veil takes the presses, so nothing under the dialog reacts.
    addImage(veil, nullptr, Color::rgb(0x000000, 0.6f));
    return canvas;
}

GameObject& card(GameObject& canvas, const char* sprite, Vec2 size, Vec2 offset) {
    GameObject& object = canvas.createChild("Card");
    object.addRectTransform().placeAt({0.5f, 0.5f}, size, offset);
    addImage(object, picture(sprite));
    return object;
}

// Prepares two fades that wait, paused, to be played by their ids. keepAlive keeps them after they
// finish, so they can be played again, and both are tied to the lifetime of price, which the
// closing handler refers to. Hiding ends by switching the object off, so it has to be switched on
// again before money_show can be seen.
void addPriceFades(GameObject& price, float seconds, std::function<void(const float&)> setAlpha) {
    TweenSystem& tweens = price.engine().tweens();
    tweens.to<float>(price.lifetime(), 0, 1, seconds, setAlpha)
        .id("money_show")
        .ease(Ease::OutQuad)
        .keepAlive()
        .paused();
    tweens.to<float>(price.lifetime(), 1, 0, seconds, setAlpha)
        .id("money_hide")
        .ease(Ease::OutQuad)
        .keepAlive()
        .paused()
        .onComplete([&price] { price.setActive(false); });
}

} // namespace amorelle::flowLayout
