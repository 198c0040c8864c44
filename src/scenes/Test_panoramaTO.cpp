/*
 * Builds a scene for trying out background pans by hand and handles its two controls. Dragging the
 * strip goes through panPositionFor to the readout and straight to the mover's offset, while the
 * play button parses the typed move string and hands its numbers to the same mover. The builder
 * creates the background and mover first, then fills in the component's pointers as it creates the
 * widgets. The callbacks hold a reference to that component, so it must outlive them.
 */
#include "scenes/Test_panoramaTO.h"
#include "flow/SceneNames.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/NumberText.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/Log.h"
#include "platform/ScrollRect.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "scenes/FlowLayout.h"
#include "story/ActionParameter.h"
#include "story/BG_Mover.h"

#include <SDL.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

namespace amorelle {
namespace {

using flowLayout::gold;
using flowLayout::ink;
using flowLayout::paper;
using flowLayout::plum;
using flowLayout::rose;
using flowLayout::white;

constexpr float sliderHeight = 900;

// A ruler wider than two and a half screens: numbered-looking bands, the centre in gold and the edges in
// rose, so every pan position can be read off the screen.
std::shared_ptr<Sprite> rulerPicture() {
    // Bands of 100 in a width of 1200 give twelve, six on each side of the centre line.
    constexpr int width = 1200, height = 1000, band = 100;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    // Splits a 0xRRGGBB value into its channels, so 0xF4B942 becomes F4, B9 and 42, and lets SDL
    // pack them in the surface's own pixel format. Alpha is fixed at 255, so a later fill fully
    // covers an earlier one.
    auto fill = [surface](SDL_Rect area, unsigned hex) {
        SDL_FillRect(surface, &area,
                     SDL_MapRGBA(surface->format, (hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 255));
    };
    // The order of the fills matters: the ground strip covers the foot of the bands, and the
    // centre and edge marks come last so that they run the full height.
    for (int x = 0; x < width; x += band) fill({x, 0, band, height}, (x / band) % 2 ? 0x6E8FB0 : 0x8DB0CF);
    fill({0, height - 260, width, 260}, 0x4F6B52);
    fill({width / 2 - 6, 0, 12, height}, 0xF4B942);
    fill({0, 0, 24, height}, 0xE0527A);
    fill({width - 24, 0, 24, height}, 0xE0527A);
    return Sprite::whole(Texture::fromSurface(surface, "panorama ruler"));
}

// The new text belongs to a child of the parent. The returned reference lets the caller set what
// differs, such as the alignment, or keep a pointer to it.
Text& label(GameObject& parent, const char* name, float size, Color color, std::string text) {
    GameObject& object = parent.createChild(name);
    object.addRectTransform().stretch(24, 0, 24, 0);
    auto& shown = object.addComponent<Text>();
    shown.setFontSize(size);
    shown.color = color;
    shown.verticalAlignment = TextVerticalAlign::Middle;
    shown.setText(std::move(text));
    return shown;
}

} // namespace

// Maps 0..1 onto 1..-1, reversed: 0 gives 1, 0.25 gives 0.5, 0.5 gives 0 and 1 gives -1. A
// position beyond the ends is held, so 1.1 works out as -1.2 and returns -1.
float Test_panoramaTO::panPositionFor(float normalizedPosition) {
    return std::clamp(1 - 2 * normalizedPosition, -1.0f, 1.0f);
}

void Test_panoramaTO::sliderMoved(float normalizedPosition) {
    const float position = panPositionFor(normalizedPosition);
    if (currentSliderValue) {
        // The clamped position needs at most five characters, as in "-1.00". The text is built
        // from the pointer range because to_chars writes no terminating zero.
        char digits[16];
        // to_chars writes "." whatever the locale, as the move strings do.
        const auto end = toCharsFixed(digits, digits + sizeof digits, position, 2).ptr;
        currentSliderValue->setText(std::string(digits, end));
    }
    if (bgMover) bgMover->setBGOffset(position);
}

void Test_panoramaTO::playTest() {
    // An empty field keeps the previous string, so pressing play again repeats it. The string is
    // stored before it is parsed, so one that fails to parse is kept as well.
    if (inputField && !inputField->text().empty()) parametrs = inputField->text();
    if (!bgMover) return;
    // The story's own reading of a panorama, so what plays here plays the same in an episode.
    const Result<ActionArguments> read = readActionParameter(ActionType::PanoramaTo, parametrs);
    if (!read) {
        Log::error("panorama test: \"" + parametrs + "\" " + read.error());
        return;
    }
    // Nothing in this scene waits for the move to end, so the completion callback does nothing.
    bgMover->doMove(read->numbers, [](bool) {});
}

void buildTest_panoramaTOScene(Scene& scene) {
    scene.createObject("Camera").addComponent<Camera>().orthographicSize = 5;

    GameObject& background = scene.createObject("Background");
    background.addComponent<SpriteRenderer>().sprite = rulerPicture();
    auto& mover = background.addComponent<BG_Mover>();

    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& tuning = canvas.addComponent<Test_panoramaTO>();
    tuning.bgMover = &mover;

    GameObject& valuePlate = canvas.createChild("SliderValue");
    valuePlate.addRectTransform().placeAt({0.5f, 1}, {360, 100}, {0, -60});
    valuePlate.addComponent<Image>().color = plum;
    tuning.currentSliderValue = &label(valuePlate, "Text", 44, white, "0.00");
    tuning.currentSliderValue->alignment = TextAlign::Center;

    // The strip shows part of a track twice its height; dragging it moves the gold knob in its middle.
    GameObject& strip = canvas.createChild("Slider");
    strip.addRectTransform().placeAt({1, 0.5f}, {120, sliderHeight}, {-40, 80});
    strip.addComponent<Image>().color = plum;
    auto& slider = strip.addComponent<ScrollRect>();
    GameObject& track = strip.createChild("Track");
    RectTransform& trackRect = track.addRectTransform();
    // The track hangs from the strip's top edge at the strip's full width. Its height of 1800
    // against the visible 900 leaves 900 of travel, which carries the knob from one end of the
    // strip to the other.
    trackRect.anchorMin = {0, 1};
    trackRect.anchorMax = {1, 1};
    trackRect.pivot = {0.5f, 1};
    trackRect.sizeDelta = {0, 2 * sliderHeight};
    track.addComponent<Image>().color = Color::rgb(0x3B2A4D, 0.4f);
    GameObject& knob = track.createChild("Knob");
    knob.addRectTransform().placeAt({0.5f, 0.5f}, {120, 60});
    knob.addComponent<Image>().color = gold;
    slider.setContent(&track);
    // Position 0.5 puts the knob mid-strip, which is pan position 0. The handler is connected only
    // below, so this call cannot reach sliderMoved, and the readout's initial "0.00" has to agree
    // with it.
    slider.setNormalizedPosition(0.5f);
    tuning.slider = &slider;
    slider.onValueChanged.connect([&tuning](float position) { tuning.sliderMoved(position); });

    GameObject& field = canvas.createChild("MoveString");
    field.addRectTransform().placeAt({0.5f, 0}, {740, 110}, {0, 300});
    field.addComponent<Image>().color = paper;
    auto& input = field.addComponent<InputField>();
    input.setTextComponent(&label(field, "Text", 34, ink, ""));
    input.setPlaceholder(&label(field, "Placeholder", 34, Color::rgb(0x2B2233, 0.45f), "1;-1;0"));
    tuning.inputField = &input;

    GameObject& play = canvas.createChild("Play");
    play.addRectTransform().placeAt({0.5f, 0}, {740, 110}, {0, 160});
    play.addComponent<Image>().color = rose;
    label(play, "Label", 36, white, "Play / Играть").alignment = TextAlign::Center;
    play.addComponent<Button>().onClick.connect([&tuning] { tuning.playTest(); });
}

void registerTest_panoramaTOScene(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::testPanorama, buildTest_panoramaTOScene);
}

} // namespace amorelle
