/*
 * Builds the screen where the heroine's looks are changed: camera and background, the layered
 * figure, the editing controls, a speech bubble with answers, and the top bar. The helper
 * functions create the widgets, connect their taps to the SkinEditor and record in a Views
 * structure what the editor must reach later. The editor receives that structure, together with
 * the dialogue graph, in a single setUp call at the very end, when the pointers are in place. The
 * controls start out of sight and come in through tweens known by id.
 */
#include "scenes/SkinEditorScene.h"
#include "scenes/FlowLayout.h"
#include "scenes/Novel.h"
#include "scenes/StageGeometry.h"

#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/SkinEditor.h"
#include "platform/Assets.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"
#include "story/Character_HERO.h"
#include "story/DialogVariantsUI.h"
#include "story/GraphJson.h"
#include "story/TextDisplay.h"

#include <array>
#include <string>

namespace amorelle {
namespace {

// The shapes every scene shares come from the dialogs' layout.
using flowLayout::addImage;
using flowLayout::addText;
using flowLayout::labelled;

using flowLayout::ink;
using flowLayout::white;

using stageGeometry::backgroundScale;
using stageGeometry::viewHalfHeight;
// The heroine stands 72 % of the view tall in the middle, her feet just above the apply button.
constexpr float editorFigureScale = stageGeometry::figureScaleFor(7.2f);
// The view is 10 units tall, from -5 to 5, so her feet stand 1.8 above its lower edge and a figure
// of 7.2 reaches up to 4.0.
constexpr float feetY = -3.2f;
using flowLayout::topBarHeight;
constexpr float controlsSlide = 420;
constexpr float editorBubbleRest = 640;

std::shared_ptr<Sprite> story(std::string_view name) {
    return flowLayout::uiPicture("story/" + std::string(name));
}
std::shared_ptr<Sprite> editorPicture(std::string_view name) {
    return flowLayout::uiPicture("editor/" + std::string(name));
}

// A picture button without a caption. The object is returned so that the caller can name it
// through labelled() or add a text of its own.
GameObject& button(GameObject& parent, const char* name, std::shared_ptr<Sprite> sprite, Vec2 anchor,
                   Vec2 size, Vec2 offset, std::function<void()> onTap) {
    GameObject& object = parent.createChild(name);
    object.addRectTransform().placeAt(anchor, size, offset);
    addImage(object, std::move(sprite));
    object.addComponent<Button>().onClick.connect(std::move(onTap));
    return object;
}

// Clothes, hair, faces and accessory are children of one object, so its scale and position move
// them together. Their sorting orders, not the order of creation, decide what covers what, from
// the body at 10 up to the accessory at 15.
Character_HERO& addHeroine(Scene& scene) {
    GameObject& object = scene.createObject("Heroine");
    object.transform().setLocalScale({editorFigureScale, editorFigureScale, 1});
    auto layer = [&](const char* name, int order) -> SpriteRenderer& {
        auto& renderer = object.createChild(name).addComponent<SpriteRenderer>();
        renderer.sortingOrder = order;
        return renderer;
    };
    auto& figure = object.addComponent<SpriteRenderer>();
    figure.sortingOrder = 10;
    auto& hero = object.addComponent<Character_HERO>();
    hero.spriteRenderer = &figure;
    hero.clothSpriteRender = &layer("Clothes", 11);
    hero.hairSpriteRender = &layer("Hair", 12);
    hero.currentEmo = &layer("Face", 13);
    // A second face layer directly above the first, so that one expression can lie over another
    // while they change.
    hero.animEmo = &layer("FaceFading", 14);
    // Over the faces, or a face other than the default hides the accessory.
    hero.accessSpriteRender = &layer("Accessory", 15);
    // She stands in place: nothing slides her in.
    hero.showPosition = hero.startPosition = {0, feetY, 0};
    object.transform().setLocalPosition(hero.showPosition);
    return hero;
}

void buildTopBar(GameObject& canvas, SkinEditor& editor) {
    GameObject& bar = flowLayout::topBar(canvas);
    labelled(button(bar, "Home", story("icon_home"), {0, 0.5f}, {88, 88}, {32, 0},
                    [&editor] { editor.topButtonTaped(true); }),
             "btn_home");
    labelled(button(bar, "Settings", story("icon_gear"), {1, 0.5f}, {88, 88}, {-32, 0},
                    [&editor] { editor.topButtonTaped(false); }),
             "btn_settings");

    // Crystals belong to the account, so this tap goes to the manager and not to the editor. The
    // instance is tested at each tap, which lets the screen run without a manager.
    buildCrystalChip(bar, "Crystals", {0.5f, 0.5f}, {200, 64}, {}, [] {
        if (MyGameManager::instance) MyGameManager::instance->topMenuButtonTaped(7);
    });
}

// The editing controls come in from the edges ("ed_show") and leave ("ed_hide"): the arrows sideways,
// the bottom panel downwards.
void buildControls(GameObject& canvas, SkinEditor& editor, SkinEditor::Views& views) {
    GameObject& controls = canvas.createChild("Controls");
    controls.addRectTransform().stretch();

    // The resting places of both arrows, {24, 60} and {-24, 60}, are repeated in the slide
    // function at the end of this method. Change them there too, or the slide moves the arrows
    // back.
    GameObject& prev = labelled(button(controls, "Previous", editorPicture("arrow_prev"), {0, 0.5f},
                                       {110, 110}, {24, 60}, [&editor] { editor.prevTaped(0); }),
                                "btn_previous");
    GameObject& next = labelled(button(controls, "Next", editorPicture("arrow_next"), {1, 0.5f}, {110, 110},
                                       {-24, 60}, [&editor] { editor.nextTaped(0); }),
                                "btn_next");

    GameObject& panel = controls.createChild("Panel");
    panel.addRectTransform().placeAt({0.5f, 0}, {828, 360}, {0, 0});
    // The panel's ground lets touches through; only the buttons on it take them.
    addImage(panel, nullptr, Color::rgb(0xFFFDF8, 0.85f)).raycastTarget = false;

    // The index in this list is the mode: it picks the label below, is sent to modeSelected and is
    // the icon's position in modeIcons. Reordering the list changes what each button does.
    static constexpr std::array<const char*, 4> icons{"mode_body", "mode_hair", "mode_clothes",
                                                      "mode_access"};
    static constexpr std::array<const char*, 4> labels{"ed_body", "ed_hair", "ed_clothes", "ed_access"};
    for (int mode = 0; mode < 4; ++mode) {
        // Centres the four icons about the middle, 180 apart: -270, -90, 90 and 270.
        const float x = (static_cast<float>(mode) - 1.5f) * 180;
        GameObject& icon = button(panel, icons[mode], editorPicture(icons[mode]), {0.5f, 0}, {120, 120},
                                  {x, 78}, [&editor, mode] { editor.modeSelected(mode); });
        labelled(icon, labels[mode]);
        // Moves the pivot from the bottom edge to the middle. Half the height of 120 is added to
        // the old 78, which gives 138, so the icon stays where it was but now scales about its
        // centre.
        icon.rectTransform()->pivot = {0.5f, 0.5f};
        icon.rectTransform()->anchoredPosition = {x, 138};
        views.modeIcons.push_back(icon.getComponent<Image>());
        GameObject& label = panel.createChild(std::string(labels[mode]));
        label.addRectTransform().placeAt({0.5f, 0}, {176, 40}, {x, 24});
        flowLayout::fitting(addText(label, 26, ink));
        label.addComponent<flowLayout::LocalizedText>().key = labels[mode];
    }

    GameObject& apply = button(panel, "Apply", editorPicture("button_apply"), {0.5f, 0}, {420, 110}, {0, 226},
                               [&editor] { editor.completeTAped(); });
    GameObject& applyLabel = apply.createChild("Label");
    applyLabel.addRectTransform().stretch(24, 0, 24, 0);
    flowLayout::fitting(addText(applyLabel, 36, white, FontStyle::Bold));
    applyLabel.addComponent<flowLayout::LocalizedText>().key = "ed_apply";
    views.aplyBtn = &apply;

    // Above Done's place, never on it: a tap too many after a look was bought, or a look changed under
    // the finger, must not spend crystals.
    GameObject& buy = button(panel, "Buy", editorPicture("button_buy"), {0.5f, 0}, {420, 110}, {0, 372},
                             [&editor] { editor.buyTaped(); });
    GameObject& buyLabel = buy.createChild("Label");
    // The 200 kept free on the right is for the price badge, which takes 180 plus its offset of
    // 16. The caption has the remaining 180 of the 420 wide button.
    buyLabel.addRectTransform().stretch(40, 0, 200, 0);
    flowLayout::fitting(addText(buyLabel, 36, ink, FontStyle::Bold));
    buyLabel.addComponent<flowLayout::LocalizedText>().key = "ed_buy";
    // Hidden until the editor has something to sell; the same goes for the badge below, which is
    // switched on separately.
    buy.setActive(false);
    views.buyButton = &buy;

    // The price badge rides on the buy button's right end.
    GameObject& badge = buy.createChild("Price");
    badge.addRectTransform().placeAt({1, 0.5f}, {180, 68}, {-16, 0});
    Image& badgeBack = addImage(badge, editorPicture("badge"));
    badgeBack.raycastTarget = false;
    GameObject& crystal = badge.createChild("Crystal");
    crystal.addRectTransform().placeAt({0, 0.5f}, {52, 52}, {14, 0});
    Image& crystalImage = addImage(crystal, story("crystal"));
    crystalImage.raycastTarget = false;
    GameObject& price = badge.createChild("Count");
    // The crystal ends at 66, so the number starts 4 after it and has 96 of the badge's 180.
    price.addRectTransform().stretch(70, 0, 14, 0);
    Text& priceText = addText(price, 34, ink, FontStyle::Bold);
    badge.setActive(false);
    views.coinInfo = &badge;
    views.priceOfItem = &priceText;

    // The badge is made of three separate graphics, so one function sets the same alpha on all of
    // them to make them fade as one.
    TweenSystem& tweens = canvas.engine().tweens();
    auto badgeAlpha = [&badgeBack, &crystalImage, &priceText](const float& alpha) {
        badgeBack.color.a = crystalImage.color.a = priceText.color.a = alpha;
    };
    flowLayout::addPriceFades(badge, 0.25f, badgeAlpha);

    // Out of sight until the editor calls them in.
    auto place = [&prev, &next, &panel](const float& shown) {
        // Here shown runs from 0, out of sight, to 1, at rest. At 0.5 the distance is 210: the
        // left arrow stands at -186, the right one at 186 and the panel 210 below its place.
        const float away = (1 - shown) * controlsSlide;
        prev.rectTransform()->anchoredPosition = {24 - away, 60};
        next.rectTransform()->anchoredPosition = {-24 + away, 60};
        panel.rectTransform()->anchoredPosition = {0, -away};
    };
    // Needed because both tweens below are created paused; without it the controls would stand at
    // rest until the first one is started.
    place(0);
    // Tied to the lifetime of the controls, whose children the function moves, so it does not
    // outlive the arrows and the panel. Hiding uses the same function with the values turned
    // round.
    tweens.to<float>(controls.lifetime(), 0, 1, 0.35f, place)
        .id("ed_show")
        .ease(Ease::OutQuad)
        .keepAlive()
        .paused();
    tweens.to<float>(controls.lifetime(), 1, 0, 0.3f, place)
        .id("ed_hide")
        .ease(Ease::InOutSine)
        .keepAlive()
        .paused();
}

} // namespace

void buildSkinEditorScene(Scene& scene) {
    GameObject& cameraObject = scene.createObject("Camera");
    cameraObject.addComponent<Camera>().orthographicSize = viewHalfHeight;

    GameObject& background = scene.createObject("Background");
    background.transform().setLocalScale({backgroundScale, backgroundScale, 1});
    auto& backgroundSprite = background.addComponent<SpriteRenderer>();
    // Far below the heroine's 10 to 15, so the background stays behind all her layers.
    backgroundSprite.sortingOrder = -10;
    // The picture is wrapped in a new sprite over the same texture and region with its pivot in
    // the middle, which centres it on the origin. If the picture cannot be had, the renderer
    // simply stays without a sprite.
    if (auto whole = editorPicture("background"))
        backgroundSprite.sprite = std::make_shared<Sprite>(
            whole->texture(), whole->region(), Vec2{0.5f, 0.5f}, whole->pixelsPerUnit(), "background");

    Character_HERO& heroine = addHeroine(scene);

    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& editorComponent = scene.createObject("Editor").addComponent<SkinEditor>();
    // Gathers the pointers while the scene is being built. It is moved into the editor at the end,
    // so nothing may be added after setUp.
    SkinEditor::Views views;
    views.LeftChar = &heroine;
    auto graph = loadGraphJson(Assets::file("editor_dialogue.json"));
    // A graph that fails to load is logged but does not stop the scene: the editor then gets an
    // empty graph, and the controls are built all the same.
    if (!graph) Log::error(graph.error());

    buildControls(canvas, editorComponent, views);
    auto& display = canvas.addComponent<TextDisplay>();
    // She stands large in the middle, her face just under the top bar: her question rests under her
    // chin, above the answers, and leaves her face in view.
    buildSpeechBubble(canvas, display, editorBubbleRest);
    // The editor's questions have at most three answers, one of them paid.
    DialogVariantsUI& choices = buildChoiceList(canvas, display, ChoiceListShape{0.5f, 0.8f, 3});
    // The paid answer is bought with the account's crystals, as a story's is.
    display.services = gameStoryServices();
    // Copied from the display, so the line above must come first. Both then work with the same
    // services.
    choices.services = display.services;
    buildTopBar(canvas, editorComponent);
    views.textDisplay = &display;
    // Comes last because it hands over views, which by now holds the heroine, the controls and the
    // text display. The graph's value is taken only if loading succeeded.
    editorComponent.setUp(std::move(views), graph ? std::move(graph.value()) : DialogueGraph{});
}

void registerSkinEditorScene(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::skinEditor, buildSkinEditorScene);
}

} // namespace amorelle
