/*
 * Builds the story stage that the played novel and the author's preview share, and the services
 * that outlive the scenes. createStoryServices comes first, then a scene builder makes a
 * controller and hands it to buildStoryStage, which adds the figures, the bubble, the choices, the
 * bars and the history and stores pointers to them in the controller and its TextDisplay. Taps and
 * keys go to the controller, while Skip and Auto go through the StoryPacer. A wallet given to the
 * builders replaces the account as the source of the balance. Build order on the canvas decides
 * what covers what.
 */
#include "scenes/Novel.h"
#include "scenes/FlowLayout.h"
#include "scenes/FlowScenes.h"
#include "scenes/StageGeometry.h"

#include "content/ContentTypes.h"
#include "flow/AlertManager.h"
#include "flow/GameStoryServices.h"
#include "flow/SaveFailureAlert.h"
#include "flow/MyGameManager.h"
#include "flow/PreviewWallet.h"
#include "flow/SceneNames.h"
#include "flow/widgets/AdditiveClear.h"
#include "persistence/EpisodeData.h"
#include "platform/AudioSource.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/ContentCatalog.h"
#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/ReaderSettings.h"
#include "platform/SettingsStore.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/ScrollRect.h"
#include "platform/Sprite.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "server/KeyDiamondCountObserver.h"
#include "story/AudioManager.h"
#include "story/BG_Mover.h"
#include "story/CharacterControl.h"
#include "story/Character_HERO.h"
#include "story/DialogVariantsUI.h"
#include "story/Fade.h"
#include "story/NovelSceneController.h"
#include "story/SceneController.h"
#include "story/StageOnPath.h"
#include "story/StoryPacer.h"
#include "story/TextDisplay.h"
#include "story/TextPlaces.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

namespace amorelle {
namespace {

// The shapes every scene shares come from the dialogs' layout.
using flowLayout::addImage;
using flowLayout::addText;
using flowLayout::labelled;

using flowLayout::ink;
using flowLayout::plum;
using flowLayout::rose;
using flowLayout::white;

using stageGeometry::backgroundScale;
using stageGeometry::viewHalfHeight;
// Figures stand seven units, 70 % of the view, tall, feet on the bottom edge.
constexpr float novelFigureScale = stageGeometry::figureScaleFor(7.0f);
using flowLayout::topBarHeight;

using flowLayout::storyPicture;

// A bubble picture hangs from the bubble's anchor by its pivot, placed so that its body frames the
// text box wherever the text's own pivot puts it.
std::shared_ptr<Sprite> bubble(std::string_view name, float pivotY) {
    // Makes a second sprite over the same texture and region, differing in its pivot, and leaves
    // the shared picture untouched. A pivot above 1 lies outside the picture: 1.346 puts the
    // anchor 34.6 % of the height over its top edge. A missing picture gives null.
    std::shared_ptr<Sprite> whole = storyPicture(name);
    if (!whole) return nullptr;
    return std::make_shared<Sprite>(whole->texture(), whole->region(), Vec2{0.5f, pivotY},
                                    whole->pixelsPerUnit(), std::string(name));
}

// The heroine's presenter keeps her look in the progress record.
CharacterControl& addPresenter(Scene& scene, const char* name, bool heroine, StoryProgress* progress,
                               float side, int order) {
    // Each figure is a stack of renderers ordered by offsets from the given order. The heroine at
    // 10 takes 10 for the body, 11 clothes, 12 hair, 14 and 15 for the faces and 16 for the
    // accessory. The other person starts at 20, so that figure stands in front of her whole stack.
    // Keep the bases more than 6 apart.
    GameObject& object = scene.createObject(name);
    object.transform().setLocalScale({novelFigureScale, novelFigureScale, 1});
    auto layer = [&](const char* layerName, int sortingOrder) -> SpriteRenderer& {
        GameObject& child = object.createChild(layerName);
        auto& renderer = child.addComponent<SpriteRenderer>();
        renderer.sortingOrder = sortingOrder;
        return renderer;
    };
    auto& figure = object.addComponent<SpriteRenderer>();
    figure.sortingOrder = order;
    CharacterControl* presenter = nullptr;
    if (heroine) {
        auto& hero = object.addComponent<Character_HERO>();
        // The progress goes to the heroine's component; the other presenter is built without one.
        hero.progress = progress;
        hero.clothSpriteRender = &layer("Clothes", order + 1);
        hero.hairSpriteRender = &layer("Hair", order + 2);
        // The accessory (glasses) sits over the face layers, or every face but the default hides it.
        hero.accessSpriteRender = &layer("Accessory", order + 6);
        presenter = &hero;
    } else {
        presenter = &object.addComponent<CharacterControl>();
    }
    presenter->spriteRenderer = &figure;
    presenter->currentEmo = &layer("Face", order + 4);
    presenter->animEmo = &layer("FaceFading", order + 5);
    // The side is -1 for left and 1 for right, so the heroine shows at x = -1.1 and waits at -4.6.
    // The y is the bottom edge of the view, where the feet stand.
    presenter->showPosition = {side * 1.1f, -viewHalfHeight, 0};
    presenter->startPosition = {side * 4.6f, -viewHalfHeight, 0};
    // Begins at the waiting place, so the figure is not in its shown position before it is brought
    // in.
    object.transform().setLocalPosition(presenter->startPosition);
    return *presenter;
}

// The x counts from the bar's left edge. The story's buttons stand at 32, 140 and 248, a step of
// 88 for the button and 20 for the gap.
GameObject& iconButton(GameObject& bar, const char* name, const char* icon, float x,
                       std::function<void()> onTap) {
    GameObject& button = bar.createChild(name);
    button.addRectTransform().placeAt({0, 0.5f}, {88, 88}, {x, 0});
    addImage(button, storyPicture(icon));
    button.addComponent<Button>().onClick.connect(std::move(onTap));
    return button;
}

// A chip's count following the wallet the story spends from.
class WalletCount : public Component {
public:
    // Holds the wallet by reference, so the wallet must outlive the chip.
    WalletCount(StoryWallet& wallet, Text& count) : wallet_(wallet), count_(count) {}

protected:
    void start() override {
        show();
        // A wallet may have no change signal; the figure is then the balance read at the start and
        // does not move afterwards.
        if (Signal<>* changed = wallet_.balanceChanged()) changed_ = changed->connect([this] { show(); });
    }
    // Cuts the connection when the component is destroyed, since the handler would otherwise write
    // to a text that is going away.
    void onDestroy() override { changed_ = {}; }

private:
    void show() { count_.setText(std::to_string(wallet_.balance())); }

    StoryWallet& wallet_;
    Text& count_;
    Signal<>::ScopedConnection changed_;
};

void buildTopBar(GameObject& canvas, NovelSceneController& controller, StoryWallet* wallet) {
    GameObject& bar = flowLayout::topBar(canvas);
    // Makes a handler for each code; the code is copied into it, and the controller is referred
    // to, so it has to outlive the bar.
    auto tapped = [&controller](int code) {
        return [&controller, code] { controller.topMenuButtonTaped(code); };
    };
    labelled(iconButton(bar, "Home", "icon_home", 32, tapped(1)), "btn_home");
    labelled(iconButton(bar, "Clothes", "icon_hanger", 140, tapped(4)), "btn_clothes");
    labelled(iconButton(bar, "Report", "icon_flag", 248, tapped(6)), "btn_report");
    // Counted from the left of an 828 wide bar: 828 - 32 - 88 = 708, which leaves the same 32 at
    // the right as Home has at the left.
    labelled(iconButton(bar, "Settings", "icon_gear", 828 - 32 - 88, tapped(0)), "btn_settings");

    buildCrystalChip(bar, "Crystals", {0, 0.5f}, {200, 64}, {440, 0}, tapped(7), wallet);
}

void buildReaction(GameObject& canvas, TextDisplay& display) {
    // The chip is built once and hidden. To show a reaction, the chip has to be activated and the
    // paused "react_show" played; the tween switches the chip off again when it completes.
    GameObject& chip = canvas.createChild("Reaction");
    chip.addRectTransform().placeAt({0.5f, 1}, {textPlace::reactionChipWidth, textPlace::reaction.height},
                                    {0, -(topBarHeight + 24)});
    Image& back = addImage(chip, storyPicture("chip_gold"));
    back.raycastTarget = false;
    GameObject& label = chip.createChild("Text");
    label.addRectTransform().stretch(16, 0, 16, 0);
    Text& text = addText(label, textPlace::reaction.fontSize, ink, textPlace::reaction.style);
    chip.setActive(false);
    display.reactionGameObject = &chip;
    display.reactionText = &text;
    // Pops in, stays a moment and goes.
    chip.engine()
        .tweens()
        .to<float>(chip.lifetime(), 0, 1, 2.4f,
                   [&back, &text](const float& t) {
                       // The smaller of a rising and a falling line, cut to 0..1. As t runs from 0
                       // to 1, alpha is full from t = 0.125 (0.125 * 8 = 1), begins to fall after
                       // t = 0.8 (0.2 * 5 = 1) and is back at 0 at the end.
                       const float alpha = std::clamp(std::min(t * 8, (1 - t) * 5), 0.0f, 1.0f);
                       back.color.a = alpha;
                       text.color.a = alpha;
                   })
        .id("react_show")
        .keepAlive()
        .paused()
        .onComplete([&chip] { chip.setActive(false); });
}

void buildChoices(GameObject& canvas, TextDisplay& display, StoryWallet* wallet) {
    // The veil covers the lower part only, so the question stays readable above the options.
    DialogVariantsUI& variants = buildChoiceList(canvas, display, ChoiceListShape{0.56f, 0.84f, 4});
    GameObject& list = variants.gameObject();
    // An empty handler leaves the chip without a button, as it is there to be read. Its 0.84
    // repeats the share of the list at which the options begin, so it stands above them; change
    // both together.
    Image& coinsBack = buildCrystalChip(list, "CoinInfo", {0.5f, 0.84f}, {320, 64}, {0, 48}, {}, wallet);
    GameObject& coins = coinsBack.gameObject();
    coins.setActive(false);
    variants.coinInfo = &coins;
    // The fades change the alpha of the chip's back picture.
    flowLayout::addPriceFades(coins, 0.3f, [&coinsBack](const float& alpha) { coinsBack.color.a = alpha; });
}

// The author's node and line in the bottom left corner, narrow enough to end before the reading bar's
// History button.
void buildPreviewLabels(GameObject& canvas, SceneController& controller) {
    GameObject& chip = canvas.createChild("Position");
    chip.addRectTransform().placeAt({0, 0}, {200, 96}, {16, 16});
    addImage(chip, nullptr, plum).raycastTarget = false;
    // Both lines are 44 high and moved 22 up and down from the middle, so they meet without
    // overlapping. The lambda refers to local names and is used only inside this function.
    auto label = [&](const char* name, float y) -> Text& {
        GameObject& object = chip.createChild(name);
        object.addRectTransform().placeAt({0, 0.5f}, {180, 44}, {12, y});
        return addText(object, 26, white, FontStyle::Regular, TextAlign::Left);
    };
    controller.nodeindex = &label("Node", 22);
    controller.replicaindex = &label("Line", -22);
}

// The backlog: a card over the story listing what this episode has shown, the newest at the bottom,
// each line with its speaker, told in the interface language of the moment it is opened.
class HistoryPanel : public Component {
public:
    HistoryPanel(NovelSceneController& controller, ScrollRect& scroll)
        : controller_(controller), scroll_(scroll) {}

    // Skip and auto wait while the player reads back.
    void open() {
        // Opening twice does nothing; otherwise a swipe while reading back would rebuild the
        // column and throw the reader to the bottom.
        if (gameObject().activeSelf()) return;
        fill();
        gameObject().setActive(true);
        // The newest lines in view.
        scroll_.setNormalizedPosition(0);
        // Paired with close, which lets go again; hiding the panel in another way would leave the
        // pacer held.
        if (controller_.pacer) controller_.pacer->setHeld(true);
    }
    void close() {
        gameObject().setActive(false);
        if (controller_.pacer) controller_.pacer->setHeld(false);
    }

    // What an entry reads as: the speaker's name (empty for the narrator and for answers) and the words.
    struct Told {
        std::string speaker;
        std::string words;
        bool answer = false;
    };
    // Turns a history entry back into words. The entry holds a node, a kind and an index but no
    // text, so the words are looked up in the graph in the current language. Anything that cannot
    // be found gives an empty result, which fill skips: no manager, no graph, an unknown node or
    // an index out of range.
    Told tell(const ShownLine& shown) const {
        const ResourceManager* resources =
            MyGameManager::instance ? MyGameManager::instance->resourceManager.get() : nullptr;
        const std::shared_ptr<DialogueGraph>& graph = controller_.dialGraph;
        if (!resources || !graph) return {};
        // Without a loaded language table the key itself stands in for the text.
        auto text = [resources](const std::string& key) {
            return resources->curLocal ? resources->curLocal->getTextForKey(key) : key;
        };
        // A negative person is the narrator and has no name; an id that finds nobody is treated
        // the same way.
        auto nameOf = [resources](int32_t person) -> std::string {
            if (person < 0) return "";
            const std::shared_ptr<Person> found = resources->getPersonForId(person);
            return found ? found->personName() : "";
        };
        const BaseNodeInfo* node = graph->findNode(shown.node);
        if (!node) return {};
        // The node's kind is tested before the cast, because the static_cast checks nothing
        // itself.
        if (shown.kind == ShownLine::Kind::Line && node->kind() == NodeKind::Line) {
            const auto& line = static_cast<const DialogueInfo&>(*node);
            // With three replicas the valid indexes are 0 to 2. The sign is tested first, since a
            // negative number turned into size_t would become a huge one.
            if (shown.index < 0 || shown.index >= static_cast<int32_t>(line.replicas.size())) return {};
            return {nameOf(line.personId), text(line.replicas[static_cast<size_t>(shown.index)].replicaTex)};
        }
        if (node->kind() != NodeKind::Choice) return {};
        const auto& choice = static_cast<const DialogueCaseInfo&>(*node);
        // A choice node's question is shown as spoken by person 0.
        if (shown.kind == ShownLine::Kind::Question) return {nameOf(0), text(choice.textInfo)};
        if (shown.index < 0 || shown.index >= static_cast<int32_t>(choice.caseVariants.size())) return {};
        // The mark is always in front, so an answer's words are not empty and its row is kept; the
        // flag makes fill colour it rose.
        return {"", "» " + text(choice.caseVariants[static_cast<size_t>(shown.index)].text), true};
    }

private:
    // Narrower than the viewport, which is 740 - 100 = 640 wide, so 10 stays free on each side.
    static constexpr float rowWidth = 620;

    // A new column each time: the old one goes at the end of the frame.
    void fill() {
        if (GameObject* old = scroll_.content()) {
            // Hidden at once because destroy takes effect later; without this the old and the new
            // column would both be drawn until the frame ends.
            old->setActive(false);
            old->destroy();
        }
        GameObject& column = scroll_.gameObject().createChild("Column");
        // The height is still unknown, so it starts at 0 and is set after the loop from the sum of
        // the rows.
        column.addRectTransform().placeAt({0.5f, 1}, {rowWidth, 0});
        scroll_.setContent(&column);
        float y = 0;
        // Goes from the oldest entry to the newest, with y the depth used so far. A row with a
        // speaker and words laid out 36 high takes 40 + (36 + 4) + 20 = 100, so the next begins at
        // -100; the same row without a speaker takes 60.
        for (const ShownLine& shown : controller_.textDisplay->history().entries()) {
            const Told told = tell(shown);
            if (told.words.empty()) continue;
            GameObject& row = column.createChild("Entry");
            row.addRectTransform();
            float height = 0;
            if (!told.speaker.empty()) {
                GameObject& name = row.createChild("Speaker");
                name.addRectTransform().placeAt({0, 1}, {rowWidth, 40}, {0, 0});
                addText(name, 26, rose, FontStyle::Bold, TextAlign::Left).setText(told.speaker);
                height += 40;
            }
            GameObject& words = row.createChild("Words");
            Text& text = addText(words, 30, told.answer ? rose : ink, FontStyle::Regular, TextAlign::Left);
            text.setText(told.words);
            // The text is measured at the row's width before its box exists, since the box gets
            // its height from the result; the 4 is a little slack.
            const float wordsHeight = text.layoutForWidth(rowWidth).height() + 4;
            words.addRectTransform().placeAt({0, 1}, {rowWidth, wordsHeight}, {0, -height});
            height += wordsHeight + 20;
            row.rectTransform()->placeAt({0.5f, 1}, {rowWidth, height}, {0, -y});
            y += height;
        }
        // Gives the scroll view its range; with no entries the column stays 0 high.
        column.rectTransform()->sizeDelta = {rowWidth, y};
    }

    NovelSceneController& controller_;
    ScrollRect& scroll_;
};

// The panel object carries the HistoryPanel, so the panel's active flag also tells whether the
// history is open; open, close and StoryKeys all read or set that flag.
HistoryPanel& buildHistoryPanel(GameObject& canvas, NovelSceneController& controller) {
    GameObject& panel = canvas.createChild("History");
    panel.addRectTransform().stretch();
    // The veil takes every press, so none reaches the story under it.
    addImage(panel, nullptr, Color::rgb(0x000000, 0.6f));
    GameObject& body = flowLayout::card(panel, "card_settings", {740, 1440});
    GameObject& title = body.createChild("Title");
    title.addRectTransform().placeAt({0.5f, 1}, {560, 80}, {0, -70});
    addText(title, 44, ink, FontStyle::Bold).gameObject().addComponent<flowLayout::LocalizedText>().key =
        "history";

    GameObject& viewport = body.createChild("Lines");
    RectTransform& viewportRect = viewport.addRectTransform();
    // Stretched over the card, with the size given as a difference: 740 by 1440 less 100 by 220 is
    // 640 by 1220. Moved down by 50, it leaves 160 at the top for the title and the cross, and 60
    // at the bottom.
    viewportRect.anchorMin = {0, 0};
    viewportRect.anchorMax = {1, 1};
    viewportRect.sizeDelta = {-100, -220};
    viewportRect.anchoredPosition = {0, -50};
    auto& scroll = viewport.addComponent<ScrollRect>();
    auto& history = panel.addComponent<HistoryPanel>(controller, scroll);
    GameObject& close = body.createChild("Close");
    close.addRectTransform().placeAt({1, 1}, {88, 88}, {-60, -60});
    flowLayout::label(close, "Cross", "×", 60, ink, {0.5f, 0.5f}, {88, 88});
    // The cross is a text, so this clear image gives the whole 88 by 88 square to press.
    addImage(close, nullptr, Color{1, 1, 1, 0});
    close.addComponent<Button>().onClick.connect([&history] { history.close(); });
    labelled(close, "close");
    close.addComponent<BackKey>();
    // Switched off last, when the panel is complete; open fills in the lines and switches it on.
    panel.setActive(false);
    return history;
}

// History, Skip and Auto at the bottom right, over the figures' feet; the choice list's veil covers
// them while a question waits. A mode that is on is a rose pill.
void buildReadingBar(GameObject& canvas, StoryPacer& pacer, HistoryPanel& history) {
    GameObject& bar = canvas.createChild("Reading");
    // Three chips of 170 and two gaps of 16 make 542. The chips start at 0, 186 and 372, each 186
    // after the one before, and the last ends at 372 + 170 = 542.
    bar.addRectTransform().placeAt({1, 0}, {3 * 170 + 2 * 16, 72}, {-24, 32});
    // Plain pointers to the parts of one chip, which the bar owns. The struct is copied into the
    // handlers below, and they must not run after the bar is gone.
    struct Chip {
        GameObject* object;
        Image* back;
        Text* text;
    };
    auto chip = [&bar](const char* name, const char* key, float x, std::function<void()> onTap) {
        GameObject& object = bar.createChild(name);
        object.addRectTransform().placeAt({0, 0.5f}, {170, 72}, {x, 0});
        Image& back = addImage(object, flowLayout::picture("pill_outline"));
        GameObject& label = object.createChild("Label");
        label.addRectTransform().stretch(12, 0, 12, 0);
        Text& text = flowLayout::fitting(addText(label, 28, rose, FontStyle::Bold));
        label.addComponent<flowLayout::LocalizedText>().key = key;
        object.addComponent<Button>().onClick.connect(std::move(onTap));
        return Chip{&object, &back, &text};
    };
    // Adds the component that reports whether a mode is on. The state is asked from the pacer
    // through isOn and is not stored in the chip, so the two cannot disagree.
    auto mode = [](const Chip& chip, std::function<bool()> isOn) {
        chip.object->addComponent<ReadingModeChip>().isOn = std::move(isOn);
        return chip;
    };
    chip("History", "history", 0, [&history] { history.open(); });
    const Chip skip = mode(chip("Skip", "skip", 186, [&pacer] { pacer.setSkip(!pacer.skipping()); }),
                           [&pacer] { return pacer.skipping(); });
    const Chip autoChip = mode(chip("Auto", "auto", 372, [&pacer] { pacer.setAuto(!pacer.autoReading()); }),
                               [&pacer] { return pacer.autoReading(); });
    auto look = [](const Chip& chip, bool on) {
        chip.back->sprite = flowLayout::picture(on ? "pill_rose" : "pill_outline");
        chip.text->color = on ? white : rose;
    };
    // Redraws both chips from the pacer, then stores the two modes if they differ from what is
    // saved. The chips are captured by value because the local variables end with this function.
    auto show = [&pacer, skip, autoChip, look] {
        look(skip, pacer.skipping());
        look(autoChip, pacer.autoReading());
        // Loaded afresh each time, so that a reader setting stored elsewhere since the last change
        // is written back as it is and not as it was.
        ReaderSettings settings = ReaderSettings::load(SettingsStore::shared());
        // Without this test each signal would write to the store, even when both modes already
        // match.
        if (settings.skip == pacer.skipping() && settings.autoAdvance == pacer.autoReading()) return;
        settings.skip = pacer.skipping();
        settings.autoAdvance = pacer.autoReading();
        settings.store(SettingsStore::shared());
        SettingsStore::shared().save();
    };
    // Sets the first look. buildStoryStage has already given the pacer the stored modes, so this
    // call normally saves nothing.
    show();
    // Bound to the bar's lifetime, because the handler holds pointers into the bar and the pacer
    // belongs to another object.
    pacer.changed.connect(guarded(bar.lifetime(), show));
}

// On a desktop, Space and Enter tap as a finger would, and 1 to 9 press the options on screen in order;
// on a phone an upward swipe opens the history.
class StoryKeys : public Component {
public:
    // Sits on the "Keys" object together with the pacer. All three parts are held by reference and
    // must live as long as this component.
    StoryKeys(NovelSceneController& controller, DialogVariantsUI& choices, HistoryPanel& history)
        : controller_(controller), choices_(choices), history_(history) {}

protected:
    // Listening only while on: the keys' object is hidden under any overlay, so Enter on a popup does not
    // tap the story behind it.
    void onEnable() override {
        // A run without an input object simply has no keys.
        if (!Input::exists()) return;
        // While the history is open a tap does nothing here, so that the story does not move on
        // behind the card.
        tap_ = Input::current().tap.connect([this] {
            if (!history_.gameObject().activeSelf()) controller_.screen_taped();
        });
        swipeUp_ = Input::current().swipeUp.connect([this] { history_.open(); });
        option_ = Input::current().option.connect([this](int number) { pressOption(number); });
    }
    // Assigning an empty connection drops the old one. onEnable connects anew, so switching on and
    // off repeatedly leaves one handler for each signal.
    void onDisable() override {
        tap_ = {};
        option_ = {};
        swipeUp_ = {};
    }

private:
    // Counts the options as the player sees them, not by their place in the list. If the second of
    // three buttons is hidden, key 2 presses the third. A number above the count of shown options
    // does nothing.
    void pressOption(int number) {
        // Checks the whole chain of parents, because the buttons' own flags can be on while the
        // list that holds them is hidden.
        if (!choices_.gameObject().activeInHierarchy()) return;
        int seen = 0;
        for (GameObject* button : choices_.buttons)
            if (button->activeSelf() && ++seen == number) {
                // Goes through the button's own click, so a key has the same effect as a tap.
                if (Button* press = button->getComponent<Button>()) press->click();
                return;
            }
    }

    NovelSceneController& controller_;
    DialogVariantsUI& choices_;
    HistoryPanel& history_;
    Signal<>::ScopedConnection tap_;
    Signal<>::ScopedConnection swipeUp_;
    Signal<int>::ScopedConnection option_;
};

} // namespace

// Builds the crystal chip for the menu, the story's bar and the choice list. The balance has one
// of two sources: the given wallet, or the account's observer when there is none. The back picture
// is returned so that a caller can fade it or reach the chip object through it.
Image& buildCrystalChip(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset,
                        std::function<void()> onTap, StoryWallet* wallet) {
    GameObject& chip = parent.createChild(name);
    chip.addRectTransform().placeAt(anchor, size, offset);
    Image& back = addImage(chip, storyPicture("chip_gold"));
    GameObject& icon = chip.createChild("Icon");
    icon.addRectTransform().placeAt({0, 0.5f}, {56, 56}, {12, 0});
    addImage(icon, storyPicture("crystal")).raycastTarget = false;
    GameObject& count = chip.createChild("Count");
    count.addRectTransform().stretch(76, 0, 16, 0);
    Text& countText = addText(count, 30, ink, FontStyle::Bold);
    // Stands until the wallet or the observer supplies the first balance.
    countText.setText("0");
    if (wallet) {
        chip.addComponent<WalletCount>(*wallet, countText);
    } else {
        auto& observer = chip.addComponent<KeyDiamondCountObserver>();
        // The account is read once, while the chip is being built, so it has to be known by then.
        observer.socialManager = MyGameManager::account();
        observer.diamonds = [&countText](const std::string& value) { countText.setText(value); };
    }
    auto& balance = chip.addComponent<flowLayout::BalanceLabel>();
    balance.unitKey = "crystals";
    // The spoken label reads the same text that is drawn, so it follows both sources without a
    // link of its own.
    balance.count = &countText;
    // A chip without a handler gets no button at all.
    if (onTap) chip.addComponent<Button>().onClick.connect(std::move(onTap));
    return back;
}

// Builds the veil, a scrolling column and the option buttons, then hands the list to the display.
// The shape gives the list's height as a share of the canvas and the options' top as a share of
// the list: with 0.56 and 0.84 the options reach 0.56 * 0.84, about 47 %, of the canvas height.
DialogVariantsUI& buildChoiceList(GameObject& canvas, TextDisplay& display, const ChoiceListShape& shape) {
    GameObject& list = canvas.createChild("Choices");
    RectTransform& listRect = list.addRectTransform();
    listRect.anchorMin = {0, 0};
    listRect.anchorMax = {1, shape.height};
    listRect.sizeDelta = {0, 0};
    addImage(list, nullptr, Color::rgb(0x000000, 0.6f));
    auto& variants = list.addComponent<DialogVariantsUI>();

    // The options stand in a scroll view from the list's top down to its bottom, so a question with
    // more options than fit is scrolled rather than cut.
    GameObject& viewport = list.createChild("Options");
    RectTransform& viewportRect = viewport.addRectTransform();
    viewportRect.anchorMin = {0, 0};
    viewportRect.anchorMax = {1, shape.top};
    viewportRect.sizeDelta = {0, 0};
    auto& scroll = viewport.addComponent<ScrollRect>();
    GameObject& column = viewport.createChild("Column");
    // The column has a width but no height here; the variants component receives it and the
    // buttons that stand in it.
    column.addRectTransform().placeAt({0.5f, 1}, {textPlace::optionPillWidth, 0});
    scroll.setContent(&column);
    variants.column = &column;

    // Kept beyond this function by addOptionButton. It may capture by reference because variants
    // and column are themselves references to scene objects and not local values.
    auto option = [&variants, &column](int index, bool paid) -> DialogVariantsUI::OptionButton {
        GameObject& button = column.createChild(paid ? "Paid" : "Option" + std::to_string(index));
        button.addRectTransform().placeAt({0.5f, 1},
                                          {textPlace::optionPillWidth, textPlace::optionPillHeight});
        Image& image = addImage(button, storyPicture(paid ? "choice_paid" : "choice"));
        // The paid option reports -1 whatever its index is, while a free one reports its own
        // number, so the two cannot be mixed up.
        const int code = paid ? -1 : index;
        button.addComponent<Button>().onClick.connect([&variants, code] { variants.variantSelected(code); });
        GameObject& label = button.createChild("Label");
        const TextPlace& place = paid ? textPlace::paidOption : textPlace::option;
        // The right inset is what remains after the left 40 and the text's width, so the label is
        // exactly place.width wide. On a pill of 700 with a place of 500, the inset would be 700 -
        // 40 - 500 = 160.
        label.addRectTransform().stretch(40, 0, textPlace::optionPillWidth - 40 - place.width, 0);
        Text& text = addText(label, place.fontSize, paid ? ink : white, place.style);
        return {&button, &image, &text};
    };
    // The three lists grow together, so one index means the same option in each of them.
    auto keep = [&variants](const DialogVariantsUI::OptionButton& made) {
        variants.buttons.push_back(made.button);
        variants.images.push_back(made.image);
        variants.texts.push_back(made.text);
    };
    for (int i = 0; i < shape.freeAnswers; ++i) keep(option(i, false));
    // The paid button follows the free ones: with four free answers these hold the places 0 to 3
    // and the paid one holds 4.
    const DialogVariantsUI::OptionButton paidButton = option(shape.freeAnswers, true);
    keep(paidButton);
    GameObject& paid = *paidButton.button;
    // An option added later is a free one. The lambda just makes the button and returns its parts;
    // unlike keep, it does not put them into the lists.
    variants.addOptionButton = [option](int index) { return option(index, false); };
    GameObject& crystal = paid.createChild("Crystal");
    crystal.addRectTransform().placeAt({1, 0.5f}, {56, 56}, {-110, 0});
    addImage(crystal, storyPicture("crystal")).raycastTarget = false;
    GameObject& price = paid.createChild("Price");
    price.addRectTransform().placeAt({1, 0.5f}, {90, 110}, {-20, 0});
    // The price goes to the end of texts, one past the paid option's own label, so texts is one
    // longer than buttons. With four free answers the label is texts[4] and the price is texts[5];
    // inserting something between them would break that.
    variants.texts.push_back(&addText(price, 36, ink, FontStyle::Bold, TextAlign::Left));

    list.setActive(false);
    // From here on the display reaches the list through this pointer; buildStoryStage uses it too,
    // so the list must be built before the services are passed on.
    display.dialogVariantsUI = &variants;
    return variants;
}

// Makes the area, the bubble in it and the bubble's parts, and gives the display pointers to them.
// With restFromTop 400 the area lies at -485 and the bubble 85 higher, so it rests at -400,
// measured from the top.
void buildSpeechBubble(GameObject& canvas, TextDisplay& display, float restFromTop) {
    // The bubble's own position, 85 above its area, is the one the bring-in moves are measured from.
    GameObject& area = canvas.createChild("BubbleArea");
    area.addRectTransform().placeAt({0.5f, 1}, {0, 0}, {0, -(restFromTop + 85)});
    GameObject& view = area.createChild("Bubble");
    RectTransform& viewRect = view.addRectTransform();
    viewRect.placeAt({0.5f, 0.5f}, {700, 300});
    // The pivot and the offset are set after placeAt, so they have the last word over what it
    // chose.
    viewRect.pivot = {0.5f, 0.5f};
    viewRect.anchoredPosition = {0, 85};

    GameObject& pictureObject = view.createChild("Picture");
    // No size is given here, because the bubble pictures differ and the one shown is chosen later.
    pictureObject.addRectTransform();
    Image& bubbleImage = addImage(pictureObject, nullptr);
    bubbleImage.raycastTarget = false;

    GameObject& line = view.createChild("Line");
    line.addRectTransform().placeAt({0.5f, 0.5f}, {textPlace::line.width, textPlace::line.height});
    Text& lineText = addText(line, textPlace::line.fontSize, ink, textPlace::line.style);

    GameObject& plate = view.createChild("NamePlate");
    plate.addRectTransform().placeAt({0.5f, 0.5f}, {240, 56});
    addImage(plate, storyPicture("name_plate")).raycastTarget = false;
    GameObject& name = plate.createChild("Name");
    name.addRectTransform().stretch(12, 0, 12, 0);
    Text& nameText = addText(name, 30, white, FontStyle::Bold);

    display.textview = &view;
    display.text = &lineText;
    display.personaName = &nameText;
    display.namePlate = &plate;
    display.bubleImage = &bubbleImage;
    // Pivots: where the bubble's anchor lies in each picture, so that the text box (its centre moved by
    // the text pivot) sits inside the body.
    display.think = bubble("think", 1.346f);
    display.think_Big = bubble("think_Big", 1.05f);
    display.talk_left = bubble("talk_left", 1.02f);
    display.talk_left_Big = bubble("talk_left_Big", 0.833f);
    display.talk_right = bubble("talk_right", 1.02f);
    display.talk_right_Big = bubble("talk_right_Big", 0.833f);
    display.talk_center = bubble("talk_center", 0.545f);
    display.talk_center_Big = bubble("talk_center_Big", 0.526f);
}

// Creates the object that stays through every scene switch. The scene builders reach it through
// MyGameManager::instance, so this has to run before they do. The manager receives the catalogue,
// which therefore has to outlive this object.
GameObject& createStoryServices(Engine& engine, ContentCatalog& catalog) {
    GameObject& services = engine.scenes().persistentScene().createObject("GameManager");
    services.addComponent<Canvas>();
    GameObject& black = services.createChild("Fade");
    black.addRectTransform().stretch();
    // Opaque black from the start, so the screen is covered until the fade changes it.
    auto& blackImage = addImage(black, nullptr, Color::rgb(0x000000));
    auto& screenFade = services.addComponent<fade>();
    screenFade.backImag = &blackImage;

    auto& audio = services.addComponent<AudioManager>();
    audio.episodeSource = &services.createChild("Music").addComponent<AudioSource>();
    // The music repeats; the three effect sources below keep their default.
    audio.episodeSource->loop = true;
    for (int i = 0; i < 3; ++i)
        audio.sources.push_back(
            &services.createChild("Effect" + std::to_string(i)).addComponent<AudioSource>());
    services.addComponent<AlertManager>();
    services.addComponent<SaveFailureAlert>();
    // Added after the fade, the audio and the alerts, which are then already on the same object.
    services.addComponent<MyGameManager>(catalog);
    return services;
}

// With no manager the services come back empty, and the stage is built without progress or wallet;
// the crystal chips then turn to the account.
StoryServices gameStoryServices() {
    return MyGameManager::instance ? GameStoryServices::of(*MyGameManager::instance) : StoryServices{};
}

// Builds the world first (camera, background, figures), then the canvas from the bottom up. The
// controller must already stand on an object of the scene, as the keys are hung under it. Several
// steps use what an earlier one made: the reading bar needs the pacer and the history, and the
// keys need the choice list.
void buildStoryStage(Scene& scene, NovelSceneController& controller, const StoryServices& services) {
    controller.services = services;
    GameObject& cameraObject = scene.createObject("Camera");
    auto& camera = cameraObject.addComponent<Camera>();
    camera.orthographicSize = viewHalfHeight;

    GameObject& background = scene.createObject("Background");
    background.transform().setLocalScale({backgroundScale, backgroundScale, 1});
    auto& backgroundSprite = background.addComponent<SpriteRenderer>();
    // Behind both figures, whose orders start at 10 and 20.
    backgroundSprite.sortingOrder = -10;
    auto& mover = background.addComponent<BG_Mover>();
    mover.camera = &camera;
    mover.progress = services.progress;

    controller.LeftChar = &addPresenter(scene, "Heroine", true, services.progress, -1, 10);
    controller.RightChar = &addPresenter(scene, "Person", false, nullptr, 1, 20);
    controller.bgMover = &mover;
    controller.bgSprite = &backgroundSprite;

    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    // The first child of the canvas, so it lies under all the rest: a press on a button goes to
    // that button, and a press elsewhere moves the story on.
    GameObject& tapArea = canvas.createChild("TapArea");
    tapArea.addRectTransform().stretch();
    addImage(tapArea, nullptr, Color{0, 0, 0, 0});
    tapArea.addComponent<Button>().onClick.connect([&controller] { controller.screen_taped(); });

    auto& display = canvas.addComponent<TextDisplay>();
    const ReaderSettings reader = ReaderSettings::load(SettingsStore::shared());
    display.lettersPerSecond = reader.lettersPerSecond;
    controller.textDisplay = &display;
    // Holds the pacer and the key handler, so that hiding this one object stops them both.
    GameObject& keys = controller.gameObject().createChild("Keys");
    auto& pacer = keys.addComponent<StoryPacer>(controller);
    controller.pacer = &pacer;
    // The stored modes go in before the reading bar is built, since the bar draws them at once and
    // compares them with the store.
    pacer.setSkip(reader.skip);
    pacer.setAuto(reader.autoAdvance);

    buildSpeechBubble(canvas, display);
    buildReaction(canvas, display);
    HistoryPanel& history = buildHistoryPanel(canvas, controller);
    buildReadingBar(canvas, pacer, history);
    buildChoices(canvas, display, services.wallet);
    display.services = services;
    // Possible only after buildChoices, which is what sets dialogVariantsUI.
    display.dialogVariantsUI->services = services;
    buildTopBar(canvas, controller, services.wallet);
    // Over everything else of the story.
    history.gameObject().setAsLastSibling();
    keys.addComponent<StoryKeys>(controller, *display.dialogVariantsUI, history);
    // Names the keys' object as the one to hide, which is what lets StoryKeys drop its connections
    // under an overlay.
    controller.gameObject().addComponent<AdditiveClear>().GOForHide = {&keys};
}

void buildNovelScene(Scene& scene) {
    auto& controller = scene.createObject("Story").addComponent<NovelSceneController>();
    // A problem report needs the game server.
    controller.isNetworkReachable = [] { return NetworkReachability::current().isReachable(); };
    // Without a manager or an open novel the scene is still built, just with no reading record.
    if (const MyGameManager* manager = MyGameManager::instance;
        manager && !manager->novelState().currentNovelId().empty()) {
        const NovelState& novel = manager->novelState();
        controller.reading = std::make_unique<ReadingRecord>(ReadingRecord::load(novel.currentNovelId()));
        // A novel with no last episode number is read from episode 1.
        controller.readingEpisode = novel.currentlastEpNum() ? novel.currentlastEpNum()->data() : 1;
    }
    buildStoryStage(scene, controller, gameStoryServices());
}

void registerNovelScene(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::novel, buildNovelScene);
}

// The target is copied into the builder, so the scene can be built long after this call. The
// wallet is only referred to and must outlive the registration; openPreview puts it on the
// persistent services.
void registerPreviewScene(SceneSystem& scenes, PreviewTarget target, StoryWallet& wallet) {
    scenes.registerScene(sceneNames::preview, [target, &wallet](Scene& scene) {
        auto& controller = scene.createObject("Story").addComponent<SceneController>();
        controller.Novel = target.novel;
        controller.Episod = target.episode;
        controller.startIndex = target.node;
        controller.parameters = target.parameters;
        StoryServices services = gameStoryServices();
        // Replaced before the stage is built, since the chips and the choice list take their
        // wallet while they are being made.
        services.wallet = &wallet;
        buildStoryStage(scene, controller, services);
        // Finds the canvas by the name buildStoryStage gives it, so this call must come second and
        // the name must stay the same in both.
        buildPreviewLabels(*scene.find("Canvas"), controller);
    });
}

// Checks what can be checked at once and returns those errors directly. The episode itself arrives
// through callbacks, and what goes wrong there is told through failed, after which the engine is
// asked to quit. So a good result means that the preview has been started, not that the episode
// exists.
Result<std::unique_ptr<ContentCatalog>> openPreview(Engine& engine, const std::string& novel,
                                                    PreviewTarget target, const std::string& content,
                                                    std::function<void(const std::string&)> failed) {
    // The leading n may be left out: "n12" and "12" both give 12.
    const std::string_view digits = novel.starts_with('n') ? std::string_view(novel).substr(1) : novel;
    // The number has to use up the whole name: "n1x" stops at the x and is refused, as are an
    // empty name, a negative number and one too large for the type.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), target.novel);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || target.novel < 0)
        return Error{"--preview: \"" + novel + "\" is not a novel name such as n1"};
    if (content.empty()) return Error{"--preview needs --content URL|DIR to take the episode from"};
    if (target.savedData) {
        // The file is named after the parsed number, so novel 12 is read from n12.dat.
        const std::filesystem::path file = *target.savedData / ("n" + std::to_string(target.novel) + ".dat");
        // A save that was asked for but cannot be read ends the start; it is not taken as an empty
        // one.
        Result<EpisodeData> saved = DiscSaveable::LoadFromFile<EpisodeData>(file);
        if (!saved) return Error{"--from-save: " + file.string() + " cannot be read: " + saved.error()};
        // The switches win over the save; of a name saved twice the first counts, as in the game.
        for (size_t i = 0; i < saved->keys().size() && i < saved->vals().size(); ++i)
            target.parameters.try_emplace(saved->keys()[i], saved->vals()[i]);
    }

    // Owned by this function until it is returned, while the services already refer to it. The
    // caller has to keep it as long as they live.
    auto catalog = std::make_unique<ContentCatalog>(engine.mainThread(), content);
    registerContentTypes(*catalog);
    GameObject& services = createStoryServices(engine, *catalog);
    // Not enough crystals is told on the alert card, as in the game.
    buildFlowFrame(services);
    auto& wallet = services.addComponent<PreviewWallet>(target.crystals);
    MyGameManager& manager = *MyGameManager::instance;
    // Stores the parsed number as text, so "n007" becomes "7" and the episode is looked up under
    // "n7".
    manager.novelState().opened(std::to_string(target.novel));
    registerPreviewScene(engine.scenes(), target, wallet);
    // Appended rather than concatenated: GCC 12 wrongly warns about "literal" + temporary here.
    std::string novelName = "n";
    novelName += manager.novelState().currentNovelId();
    std::string episodeName = "ep";
    episodeName += std::to_string(target.episode);
    // Copied into both callbacks below, so each failure is told in the same way and then ends the
    // run.
    auto fail = [&engine, failed = std::move(failed)](const std::string& line) {
        failed(line);
        engine.requestQuit();
    };
    ResourceManager& resources = *manager.resourceManager;
    // The preview starts over at its node, on the stage the path there leaves.
    resources.openingBackground = [node = target.node](DialogueGraph& graph) {
        // A negative node means the episode's own beginning, so there is no path to follow; with
        // no stage found, the background passed on is empty.
        const std::optional<StageOnPath> stage = node >= 0 ? stageOnPathTo(graph, node) : std::nullopt;
        return backgroundAtFirstLine(graph, node, stage ? stage->background : "");
    };
    // Works in two steps, first the download and then the loading, and each may fail with its own
    // message. The lambdas refer to the engine and the resources, which must both still exist when
    // they run.
    resources.prepareForNovelEpisode(
        novelName, episodeName,
        [&engine, &resources, fail, node = target.node, content,
         what = "episode " + std::to_string(target.episode) + " of " + novelName](bool downloaded) {
            if (!downloaded) {
                fail(what + " is not in the content at " + content + " (or the content cannot be reached)");
                return;
            }
            // The flag handed over is ignored; whether a graph is there decides, since the preview
            // cannot run without one.
            resources.loadResourcesForNovelEpisode([&engine, &resources, fail, node, what](bool) {
                if (!resources.curGraph) {
                    fail(what + " has no dialogue graph");
                    return;
                }
                // Checked here, where the graph is known, so a wrong number is told by name before
                // the scene opens.
                if (node >= 0 && !resources.curGraph->findNode(node)) {
                    fail(what + " has no node " + std::to_string(node));
                    return;
                }
                // Opened only now, when the graph is loaded and the wished node is known to be in
                // it.
                engine.scenes().loadScene(sceneNames::preview, LoadMode::Single);
            });
        },
        manager, [](float) {});
    return catalog;
}

} // namespace amorelle
