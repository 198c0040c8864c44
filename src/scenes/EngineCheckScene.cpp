/*
 * Builds the engine's test scene in code: a camera, two world sprites, and a canvas with a text
 * card and a button. Registration stores the builder under the scene's name, and the scene system
 * is what runs it. The pictures come through one helper that turns a failed load into a log line
 * and an empty sprite.
 */
#include "scenes/EngineCheckScene.h"
#include "scenes/FlowLayout.h"

#include "flow/SceneNames.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"

#include <memory>
#include <string>

namespace amorelle {
namespace {

using flowLayout::ink;
using flowLayout::white;

// Returns null when the picture can't be loaded, so the rest of the scene is still built and the
// log tells which check failed.
std::shared_ptr<Sprite> builtInPicture(std::string_view path) {
    auto sprite = Sprite::loadBuiltIn(path);
    if (!sprite) {
        Log::error(sprite.error());
        return nullptr;
    }
    return sprite.value();
}

} // namespace

void buildEngineCheckScene(Scene& scene) {
    GameObject& camera = scene.createObject("Camera");
    camera.addComponent<Camera>().orthographicSize = 5;

    GameObject& background = scene.createObject("Background");
    auto& sky = background.addComponent<SpriteRenderer>();
    sky.sprite = builtInPicture("check/background.png");

    GameObject& orb = scene.createObject("Orb");
    orb.transform().setLocalPosition({-1.2f, 3, 0});
    auto& disc = orb.addComponent<SpriteRenderer>();
    disc.sprite = builtInPicture("check/orb.png");
    // Puts the orb over the background, whose order is left at its default.
    disc.sortingOrder = 1;

    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();

    GameObject& card = canvas.createChild("Card");
    card.addRectTransform().placeAt({0.5f, 0.5f}, {740, 560});
    card.addComponent<Image>().sprite = builtInPicture("check/card.png");

    GameObject& lines = card.createChild("Text");
    lines.addRectTransform().stretch(40, 40, 40, 40);
    auto& text = lines.addComponent<Text>();
    text.color = ink;
    // The newline only parts the two languages; further breaks come from wrapping in the box. The
    // second sentence also shows whether the font has Cyrillic letters.
    text.setText("The engine draws sprites, pictures and text, and wraps long lines inside their box.\n"
                 "Движок рисует спрайты, картинки и текст и переносит длинные строки внутри рамки.");

    GameObject& button = canvas.createChild("Button");
    button.addRectTransform().placeAt({0.5f, 0}, {740, 110}, {0, 160});
    button.addComponent<Image>().sprite = builtInPicture("check/button.png");
    auto& press = button.addComponent<Button>();

    GameObject& label = button.createChild("Label");
    label.addRectTransform().stretch();
    auto& caption = label.addComponent<Text>();
    caption.color = white;
    caption.setFontSize(36);
    caption.alignment = TextAlign::Center;
    caption.verticalAlignment = TextVerticalAlign::Middle;
    caption.setText("Tap / Нажми");

    // The count is shared with the handler because it must outlive this function; each build of
    // the scene starts again from 0, so the first press shows "Pressed 1". The caption is held by
    // reference, so the label, a child of the button, must stay as long as the button can be
    // pressed.
    auto presses = std::make_shared<int>(0);
    press.onClick.connect([&caption, presses] {
        ++*presses;
        caption.setText("Pressed " + std::to_string(*presses));
        Log::info("engine check: button pressed");
    });
}

void registerEngineCheckScene(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::engineCheck, buildEngineCheckScene);
}

} // namespace amorelle
