/*
 * Puts into words what the texts on the game's objects do not say by themselves. A describer is
 * given one object, checks whether it is the kind it knows, and returns std::nullopt when it is
 * not. stage() instead looks through the whole engine for the background and the music.
 * describeGameForTerminal() registers them with the view; they keep no state of their own and read
 * the scene afresh on each call.
 */
#include "app/TerminalDescriptions.h"

#include "flow/EpisodeUI.h"
#include "flow/MyGameManager.h"
#include "flow/SkinEditor.h"
#include "flow/widgets/TwoStateUI.h"
#include "flow/widgets/switchUI.h"
#include "platform/AudioClip.h"
#include "platform/AudioSource.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Graphic.h"
#include "platform/Image.h"
#include "platform/Scene.h"
#include "platform/SpriteRenderer.h"
#include "platform/TerminalView.h"
#include "platform/Text.h"
#include "scenes/FlowLayout.h"
#include "scenes/Novel.h"
#include "story/AudioManager.h"
#include "story/DialogVariantsUI.h"
#include "story/NovelSceneController.h"
#include "story/TextDisplay.h"

#include <algorithm>
#include <string>
#include <vector>

namespace amorelle {
namespace {

// Anything drawn with less alpha than this counts as not on the screen, for the story line and the
// paid button alike.
constexpr float invisibleAlpha = 0.05f;

// Climbs from the parent to the nearest Canvas and looks for T on that object only. A nearer
// Canvas without a T ends the search with null, even if one further up has it.
template <typename T> T* onCanvasOf(const GameObject& object) {
    for (const GameObject* at = object.parent(); at; at = at->parent())
        if (at->getComponent<Canvas>()) return at->getComponent<T>();
    return nullptr;
}

// Answers only for the object that is the display's textview. Think outranks a speaker's name when
// the kind is chosen, so a named thought reads "Anna (thought): ..." and an unnamed line of
// another type reads "(narrator): ...".
std::optional<std::string> bubble(const GameObject& object) {
    const TextDisplay* display = onCanvasOf<TextDisplay>(object);
    if (!display || display->textview != &object) return std::nullopt;
    // This is the bubble, but it has no visible line now: the answer is an empty string, unlike
    // the std::nullopt given for objects that are not the bubble.
    if (!display->text || display->text->text().empty() || display->text->drawnColor().a < invisibleAlpha)
        return std::string();
    const bool named = display->personaName && !display->personaName->text().empty() &&
                       (!display->namePlate || display->namePlate->activeInHierarchy());
    // A line nobody speaks is the narrator's, whatever bubble carries it.
    const std::string kind = display->nextBubleType == BubleType::Think ? "thought"
                             : named                                    ? "speech"
                                                                        : "narrator";
    return (named ? display->personaName->text() + " " : std::string()) + "(" + kind +
           "): " + display->text->text();
}

// Relies on the order in DialogVariantsUI: the paid button is the last of buttons, and the last
// two texts are its wording and its price. Texts ending in "Stay" and "15" give "Stay — 15
// crystals".
std::optional<std::string> paidOption(const GameObject& object) {
    // The paid button sits somewhere below the choice list (inside its scrolling column, when it has one).
    const DialogVariantsUI* variants = nullptr;
    for (const GameObject* above = object.parent(); above && !variants; above = above->parent())
        variants = above->getComponent<DialogVariantsUI>();
    if (!variants || variants->buttons.empty() || variants->buttons.back() != &object ||
        variants->texts.size() < 2)
        return std::nullopt;
    const Text* option = variants->texts[variants->texts.size() - 2];
    const Text* price = variants->texts.back();
    const Graphic* look =
        object.getComponent<Button>() ? object.getComponent<Button>()->targetGraphic() : nullptr;
    // An alpha of 0.5 is dimmed; 1 is fully drawn, and 0 is an invisible graphic, which says
    // nothing about the button's state.
    const bool dimmed = look && look->drawnColor().a >= invisibleAlpha && look->drawnColor().a < 0.99f;
    return option->text() + " — " + price->text() + " crystals" + (dimmed ? " (dimmed)" : "");
}

// The editor's mode icons: the chosen one is drawn full white and larger, the others faint; faint here
// means not chosen, so the chosen one says so and the others are plain.
std::optional<std::string> editorMode(const GameObject& object) {
    const Button* button = object.getComponent<Button>();
    const Image* icon = object.getComponent<Image>();
    if (!button || !icon) return std::nullopt;
    const SkinEditor* editor = nullptr;
    // The editor is not reached through the icon's parents, so the roots of the icon's scene are
    // searched and the first editor found is used.
    for (const auto& root : object.scene().roots())
        if (!editor) editor = root->getComponentInChildren<SkinEditor>();
    if (!editor) return std::nullopt;
    const auto& icons = editor->views().modeIcons;
    const auto at = std::find(icons.begin(), icons.end(), icon);
    if (at == icons.end()) return std::nullopt;
    // An icon's place in modeIcons is its mode number: the third icon, at index 2, is the chosen
    // one when mode() is 2.
    const bool chosen = at - icons.begin() == editor->look().mode();
    return button->label + (chosen ? " (selected)" : "");
}

std::optional<std::string> balance(const GameObject& object) {
    const auto* chip = object.getComponent<flowLayout::BalanceLabel>();
    if (!chip) return std::nullopt;
    return chip->words();
}

// A switch says what it switches and where it stands, as its own state text shows it.
std::optional<std::string> switchState(const GameObject& object) {
    const switchUI* control = object.getComponent<switchUI>();
    const Button* button = object.getComponent<Button>();
    if (!control || !button) return std::nullopt;
    const TwoStateText* state = control->togleImageText ? control->togleImageText->text : nullptr;
    std::string shown = state && state->Text ? state->Text->text() : std::string();
    // Without a state text, or with an empty one, the switch's own flag decides the word.
    if (shown.empty()) shown = control->isSwitched ? "on" : "off";
    return TerminalView::labelOf(*button) + ": " + shown;
}

// Skip and Auto say whether they are on.
std::optional<std::string> readingMode(const GameObject& object) {
    const auto* chip = object.getComponent<ReadingModeChip>();
    const Button* button = object.getComponent<Button>();
    // isOn is a callable that may be unset, so it is tested here before it is called below.
    if (!chip || !button || !chip->isOn) return std::nullopt;
    return TerminalView::labelOf(*button) + (chip->isOn() ? ": on" : ": off");
}

// A novel's tile is pressed through the tap area laid over it, which has no words of its own: it is
// named by the novel's title.
std::optional<std::string> novelTile(const GameObject& object) {
    const Button* button = object.getComponent<Button>();
    const EpisodeUI_Buttoned* tile =
        object.parent() ? object.parent()->getComponent<EpisodeUI_Buttoned>() : nullptr;
    if (!button || !tile || tile->button != button || !tile->nameOfNovel) return std::nullopt;
    const std::string& title = tile->nameOfNovel->text();
    if (title.empty()) return std::nullopt;
    std::string words = title;
    // A title may be broken over several lines on its tile; as a button's name it has to stay on
    // one.
    std::replace(words.begin(), words.end(), '\n', ' ');
    return words;
}

// Returns the first controller found, going through the scenes in the engine's order, or null when
// no scene holds one.
NovelSceneController* storyController(Engine& engine) {
    for (Scene* scene : engine.scenes().scenesInOrder())
        for (const auto& root : scene->roots())
            if (auto* controller = root->getComponentInChildren<NovelSceneController>()) return controller;
    return nullptr;
}

std::vector<std::string> stage(Engine& engine) {
    std::vector<std::string> lines;
    if (const NovelSceneController* story = storyController(engine);
        story && story->bgSprite && story->bgSprite->sprite)
        lines.push_back("background: " + story->bgSprite->sprite->name());
    // A clip that is set but not playing gives no line, so silence is not reported as music.
    if (const AudioManager* audio = MyGameManager::audio();
        audio && audio->episodeSource && audio->episodeSource->clip && audio->episodeSource->isPlaying())
        lines.push_back("music: " + audio->episodeSource->clip->name());
    return lines;
}

} // namespace

void describeGameForTerminal(TerminalView& view) {
    view.addDescriber(bubble);
    view.addDescriber(paidOption);
    view.addDescriber(balance);
    view.addDescriber(switchState);
    view.addDescriber(readingMode);
    view.addDescriber(novelTile);
    view.addDescriber(editorMode);
    // The stage lines belong to the engine as a whole and not to one object, so they are
    // registered apart from the describers.
    view.addStageLines(stage);
}

} // namespace amorelle
