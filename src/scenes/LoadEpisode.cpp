/*
 * Builds the catalogue menu as a tree of objects and wires it to one SelectEpisodesUI1, which
 * receives the taps and holds pointers to the parts it changes later. The list, the top bar and
 * the detail panel are laid on one canvas in that order, and the later ones lie over the earlier.
 * TileGrid runs each frame to place the shown tiles and to size the scroll content, so code that
 * hides or adds a tile need not move the others. The detail panel, its content and its close
 * button start hidden, each with its own switch.
 */
#include "scenes/LoadEpisode.h"
#include "scenes/FlowLayout.h"
#include "scenes/Novel.h"

#include "flow/EpisodeUI.h"
#include "flow/Installation.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/SelectEpisodeUI_AnimateImage.h"
#include "flow/SelectEpisodesUI1.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/NetworkReachability.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/ScrollRect.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"
#include "server/KeyDiamondCountObserver.h"

#include <string>

namespace amorelle {
namespace {

// The shapes every scene shares come from the dialogs' layout.
using flowLayout::addImage;
using flowLayout::addText;

using flowLayout::ink;
using flowLayout::paper;
using flowLayout::plum;
using flowLayout::rose;
using flowLayout::white;

using flowLayout::topBarHeight;
constexpr float margin = 20;
constexpr float resumeHeight = 400;
// Two tiles and the gap between them take 342 + 48 + 342 = 732, which stays inside the 788 of the
// resume panel above them.
constexpr float tileWidth = 342;
constexpr float tileHeight = 587;
constexpr float tileTitleHeight = 80;
constexpr float columnGap = 48;
constexpr float rowGap = 40;

// The folder is added here, so callers pass the bare name: "key" asks for "menu/key".
std::shared_ptr<Sprite> menuPicture(std::string_view name) {
    return flowLayout::uiPicture("menu/" + std::string(name));
}
using flowLayout::storyPicture;

// A frame that cuts what its pictures show at its edges. The engine cuts only inside scroll views, so
// the frame is one that is never dragged: presses go to the tap area laid over it, not to the frame.
GameObject& maskFrame(GameObject& parent, const char* name, Vec2 anchor, Vec2 size, Vec2 offset) {
    // The frame comes without scroll content; callers hang the pictures to be cut straight under
    // it.
    GameObject& frame = parent.createChild(name);
    frame.addRectTransform().placeAt(anchor, size, offset);
    addImage(frame, nullptr, Color::rgb(0xEFE3F2)).raycastTarget = false;
    frame.addComponent<ScrollRect>();
    return frame;
}

// An invisible button over the whole parent. Its image is fully clear but still takes presses,
// which is why the pictures beside it turn raycastTarget off. Create it after its siblings, so
// that it lies over them.
GameObject& tapArea(GameObject& parent) {
    GameObject& area = parent.createChild("Tap");
    area.addRectTransform().stretch();
    addImage(area, nullptr, Color{0, 0, 0, 0});
    area.addComponent<Button>();
    return area;
}

// Makes a pill of a fixed 340 by 100; a caller that wants another size changes sizeDelta
// afterwards, as the resume button does. The label is set once here, so callers also add a
// LocalizedText to the "Label" child, which they find by that name.
GameObject& menuPill(GameObject& parent, const char* name, const char* sprite, const std::string& label,
                     Color textColor, Vec2 anchor, Vec2 offset, std::function<void()> onTap) {
    GameObject& button = parent.createChild(name);
    button.addRectTransform().placeAt(anchor, {340, 100}, offset);
    addImage(button, menuPicture(sprite));
    button.addComponent<Button>().onClick.connect(std::move(onTap));
    GameObject& text = button.createChild("Label");
    text.addRectTransform().stretch(20, 0, 20, 0);
    flowLayout::fitting(addText(text, 36, textColor, FontStyle::Bold)).setText(label);
    return button;
}

// Offsets from the top centre of the content, with negative y going down. Index 0 gives x = -(342
// + 48) / 2 = -195 and y = -(20 + 400 + 40) = -460. Index 3 is the right column of row 1: x = 195
// and y = -460 - (587 + 80 + 40) = -1167.
Vec2 tilePosition(size_t index) {
    const float column = index % 2 == 0 ? -1.0f : 1.0f;
    const size_t row = index / 2;
    return {column * (tileWidth + columnGap) / 2,
            -(margin + resumeHeight + rowGap +
              static_cast<float>(row) * (tileHeight + tileTitleHeight + rowGap))};
}

// Keeps the shown tiles in two columns without holes (a tile hides itself for a novel that is not
// translated) and the scroll content as tall as they need.
class TileGrid : public Component {
public:
    // Keeps references, so the list and the content must live as long as the grid; buildList puts
    // the list on the same viewport and the content under it.
    TileGrid(EpisodeListUI& list, RectTransform& content) : list_(list), content_(content) {}

protected:
    // Runs every frame and works from the tiles' active flags alone, so it needs no notice when a
    // tile hides itself or the list grows.
    void update(float) override {
        size_t shown = 0;
        for (EpisodeUI* tile : list_.episodes) {
            // A hidden tile takes no number, so the next shown one moves into its place: with tile
            // 1 hidden, tile 2 gets position 1, the right column of the first row.
            if (!tile->gameObject().activeSelf()) continue;
            tile->gameObject().rectTransform()->anchoredPosition = tilePosition(shown++);
        }
        // The height reaches to the bottom of the last shown tile's row plus one gap. Three shown
        // tiles end in row 1: 1167 + 587 + 80 + 40 = 1874. With none shown, the height still
        // leaves room for one row, 1167, and shown - 1 is not taken from zero.
        content_.sizeDelta.y =
            -tilePosition(shown == 0 ? 0 : shown - 1).y + tileHeight + tileTitleHeight + rowGap;
    }

private:
    EpisodeListUI& list_;
    RectTransform& content_;
};

// One tile: the framed picture with its badge, the title under it, and the tap area over both.
EpisodeUI& buildTile(GameObject& content, size_t index) {
    // The index names the tile and gives its first position; from then on TileGrid places it by
    // its rank among the shown tiles.
    GameObject& tile = content.createChild("Tile" + std::to_string(index));
    tile.addRectTransform().placeAt({0.5f, 1}, {tileWidth, tileHeight + tileTitleHeight},
                                    tilePosition(index));
    auto& episode = tile.addComponent<EpisodeUI_Buttoned>();
    GameObject& frame = maskFrame(tile, "Frame", {0.5f, 1}, {tileWidth, tileHeight}, {});
    GameObject& pictureObject = frame.createChild("Picture");
    pictureObject.addRectTransform();
    episode.episodeIcon = &addImage(pictureObject, nullptr);
    episode.episodeIcon->raycastTarget = false;
    GameObject& badge = frame.createChild("Badge");
    badge.addRectTransform().placeAt({1, 1}, {150, 150});
    addImage(badge, menuPicture("ribbon")).raycastTarget = false;
    // Hidden until the tile's own component, which gets the pointer on the next line, decides to
    // show it.
    badge.setActive(false);
    episode.shildicNov = &badge;
    GameObject& title = tile.createChild("Title");
    title.addRectTransform().placeAt({0.5f, 0}, {tileWidth, tileTitleHeight});
    episode.nameOfNovel = &flowLayout::fitting(addText(title, 30, ink, FontStyle::Bold));
    // Made after the frame and the title, so the tap area lies over both and the whole tile
    // answers as one button.
    episode.button = tapArea(tile).getComponent<Button>();
    return episode;
}

// The numbers passed to topMenuButtonTaped tell the menu which button was pressed: 0 for the gear
// and 7 for the crystals. The story's top bar passes the same two codes for the same buttons.
void buildTopBar(GameObject& canvas, SelectEpisodesUI1& menu) {
    GameObject& bar = flowLayout::topBar(canvas);
    GameObject& gear = bar.createChild("Settings");
    gear.addRectTransform().placeAt({1, 0.5f}, {88, 88}, {-32, 0});
    addImage(gear, storyPicture("icon_gear"));
    gear.addComponent<Button>().onClick.connect([&menu] { menu.topMenuButtonTaped(0); });
    flowLayout::labelled(gear, "btn_settings");

    buildCrystalChip(bar, "Crystals", {0, 0.5f}, {200, 64}, {32, 0}, [&menu] { menu.topMenuButtonTaped(7); });

    GameObject& keys = bar.createChild("Keys");
    // Starts at 252, which is 20 past the right edge of the crystal chip (32 + 200).
    keys.addRectTransform().placeAt({0, 0.5f}, {200, 64}, {252, 0});
    addImage(keys, storyPicture("chip_gold"));
    GameObject& glyph = keys.createChild("Icon");
    glyph.addRectTransform().placeAt({0, 0.5f}, {56, 56}, {12, 0});
    addImage(glyph, menuPicture("key")).raycastTarget = false;
    GameObject& count = keys.createChild("Count");
    // The left inset of 76 clears the icon, which ends at 12 + 56 = 68, and leaves 8 between them.
    count.addRectTransform().stretch(76, 0, 16, 0);
    Text& text = addText(count, 30, ink, FontStyle::Bold);
    text.setText("0");
    auto& balance = keys.addComponent<flowLayout::BalanceLabel>();
    balance.unitKey = "keys";
    balance.count = &text;
    auto& observer = keys.addComponent<KeyDiamondCountObserver>();
    observer.socialManager = MyGameManager::account();
    // The text is captured by reference; it belongs to a child of the chip that carries the
    // observer, so the two go together.
    observer.keys = [&text](const std::string& value) { text.setText(value); };
}

// One scroll view holds the resume panel and the tiles, so they scroll as one. The content is made
// first, because the resume panel, the first tile, the list and the grid all refer to it.
void buildList(GameObject& canvas, SelectEpisodesUI1& menu) {
    GameObject& viewport = canvas.createChild("List");
    viewport.addRectTransform().stretch(0, 0, 0, topBarHeight);
    addImage(viewport, nullptr, paper);
    auto& scroll = viewport.addComponent<ScrollRect>();
    GameObject& content = viewport.createChild("Content");
    RectTransform& contentRect = content.addRectTransform();
    // Anchored to the top edge over the full width, with the pivot on top: a greater height then
    // grows downwards, and the tiles' negative offsets stay true whatever the height is.
    contentRect.anchorMin = {0, 1};
    contentRect.anchorMax = {1, 1};
    contentRect.pivot = {0.5f, 1};
    // Room for the resume panel alone, 20 + 400 + 40 = 460, until TileGrid sets the real height on
    // its first update.
    contentRect.sizeDelta = {0, margin + resumeHeight + rowGap};
    scroll.setContent(&content);
    scroll.onValueChanged.connect([&menu](float position) { menu.scrolledScroll(position); });
    menu.contentTrans = &content;

    // The resume panel: the wide poster on the bottom of its mask, the title, the episode line and
    // the resume button on a plum strip over it.
    GameObject& mask = maskFrame(content, "Resume", {0.5f, 1}, {788, resumeHeight}, {0, -margin});
    menu.lastNovelMaskSize = &mask;
    GameObject& poster = mask.createChild("Poster");
    poster.addRectTransform();
    menu.lastNovelSprite = &addImage(poster, nullptr);
    menu.lastNovelSprite->raycastTarget = false;
    GameObject& strip = mask.createChild("Strip");
    strip.addRectTransform().placeAt({0.5f, 0}, {788, 170});
    addImage(strip, menuPicture("resume_strip")).raycastTarget = false;
    GameObject& name = strip.createChild("Title");
    name.addRectTransform().placeAt({0, 0}, {420, 60}, {28, 74});
    menu.lastNovelName = &flowLayout::fitting(addText(name, 40, white, FontStyle::Bold, TextAlign::Left));
    GameObject& episode = strip.createChild("Episode");
    episode.addRectTransform().placeAt({0, 0}, {420, 44}, {28, 24});
    menu.lastNovelEpisode =
        &flowLayout::fitting(addText(episode, 30, white, FontStyle::Regular, TextAlign::Left));
    menu.lastNovelResumeButton =
        &menuPill(mask, "ResumeButton", "pill_rose", Localization::instance().getText("resume"), white,
                  {1, 0}, {-24, 30}, [&menu] { menu.resumeLastTaped(); });
    // Replaces the 340 by 100 that menuPill gives, so that the button fits beside the 420 wide
    // title on the strip.
    menu.lastNovelResumeButton->rectTransform()->sizeDelta = {260, 90};
    menu.lastNovelResumeButton->find("Label")->addComponent<flowLayout::LocalizedText>().key = "resume";

    auto& list = viewport.addComponent<EpisodeListUI>();
    // The list makes further tiles through cloneTemplate, which numbers a new one by the count of
    // tiles already listed. One is listed by hand below, so the first clone is "Tile1"; a clone
    // has to be added to episodes before the next is made, or two would share a number.
    list.contentTransform = &content;
    list.cloneTemplate = [&list](GameObject& parent) -> EpisodeUI& {
        return buildTile(parent, list.episodes.size());
    };
    // The list starts with this one tile, so tile 0 is there before any novel is known.
    list.episodes.push_back(&buildTile(content, 0));
    viewport.addComponent<TileGrid>(list, contentRect);
    menu.episodeListUI_up = &list;
}

// Builds the veil, the landing place, the content with poster and card, the close button and the
// flying picture, then hands each to the menu or to the info component. The flying picture is a
// child of the canvas and not of the panel, so hiding the panel does not hide it.
void buildDetailPanel(GameObject& canvas, SelectEpisodesUI1& menu) {
    GameObject& panel = canvas.createChild("Detail");
    panel.addRectTransform().stretch();
    Image& veil = addImage(panel, nullptr, Color::rgb(0x000000, 0));
    auto& info = panel.addComponent<EpisodeUI_BigNovelInfo>();
    menu.episodeInfo = &info;
    TweenSystem& tweens = canvas.engine().tweens();
    // Shared by both fades: "1" takes the veil from clear to 0.6 in 0.2 seconds, and "2" takes it
    // back. They are made once, paused and kept alive, so they can be played by id again and
    // again, and they are tied to the veil's lifetime.
    auto veilAlpha = [&veil](const float& alpha) { veil.color.a = alpha; };
    tweens.to<float>(veil.lifetime(), 0, 0.6f, 0.2f, veilAlpha)
        .id("1")
        .ease(Ease::OutQuad)
        .keepAlive()
        .paused();
    tweens.to<float>(veil.lifetime(), 0.6f, 0, 0.2f, veilAlpha)
        .id("2")
        .ease(Ease::OutQuad)
        .keepAlive()
        .paused();

    // Where the flying picture lands: the panel's picture sits in the same place.
    GameObject& destination = panel.createChild("Destination");
    // Must keep the same anchor, size and offset as the poster frame below, both 720 by 1033 and
    // 120 + 20 = 140 under the top. If one is changed alone, the picture jumps at the end of its
    // flight.
    destination.addRectTransform().placeAt({0.5f, 1}, {720, 1033}, {0, -(topBarHeight + 20)});

    GameObject& content = panel.createChild("Content");
    content.addRectTransform().stretch();
    menu.infoGameObject = &content;
    // Three levels down, so that it shows at once where the flight ended instead of fading in.
    GameObject& posterArea = content.createChild("PosterArea");
    posterArea.addRectTransform().stretch();
    GameObject& frame = maskFrame(posterArea, "Frame", {0.5f, 1}, {720, 1033}, {0, -(topBarHeight + 20)});
    GameObject& posterPicture = frame.createChild("Picture");
    posterPicture.addRectTransform();
    info.episodeIcon = &addImage(posterPicture, nullptr);
    info.episodeIcon->raycastTarget = false;

    GameObject& card = content.createChild("Card");
    card.addRectTransform().placeAt({0.5f, 0}, {788, 560}, {0, 16});
    Image& cardBack = addImage(card, menuPicture("card"));
    cardBack.color.a = 0;
    GameObject& title = card.createChild("Title");
    title.addRectTransform().placeAt({0.5f, 1}, {720, 64}, {0, -24});
    info.nameOfNovel = &flowLayout::fitting(addText(title, 44, ink, FontStyle::Bold));
    GameObject& description = card.createChild("Description");
    description.addRectTransform().placeAt({0.5f, 1}, {720, 250}, {0, -96});
    info.description = &flowLayout::fitting(addText(description, 30, ink));
    GameObject& seria = card.createChild("Episode");
    seria.addRectTransform().placeAt({0.5f, 0}, {720, 48}, {0, 150});
    info.currenrSeria = &flowLayout::fitting(addText(seria, 32, rose, FontStyle::Bold));
    Localization& localization = Localization::instance();
    // The flag tells playTaped whether to start over: Play passes false and Restart passes true.
    // The two 340 wide pills are centred at -180 and 180, so 20 stays free between them.
    GameObject& play = menuPill(card, "Play", "pill_rose", localization.getText("play"), white, {0.5f, 0},
                                {-180, 28}, [&menu] { menu.playTaped(false); });
    GameObject& restart = menuPill(card, "Restart", "pill_outline", localization.getText("restart"), rose,
                                   {0.5f, 0}, {180, 28}, [&menu] { menu.playTaped(true); });
    play.find("Label")->addComponent<flowLayout::LocalizedText>().key = "play";
    restart.find("Label")->addComponent<flowLayout::LocalizedText>().key = "restart";
    content.setActive(false);

    // A child of the panel and not of the content, so the menu can show it apart from the poster
    // and the card.
    GameObject& close = panel.createChild("Close");
    close.addRectTransform().placeAt({1, 1}, {88, 88}, {-36, -(topBarHeight + 36)});
    addImage(close, menuPicture("close"));
    close.addComponent<Button>().onClick.connect([&menu] { menu.closeTaped(); });
    flowLayout::labelled(close, "close");
    close.addComponent<BackKey>();
    close.setActive(false);
    menu.closeButton = &close;
    // The panel, its content and the close button are switched off one by one, so activating the
    // panel alone shows just the veil.
    panel.setActive(false);

    GameObject& flying = canvas.createChild("Flying");
    // This place is only where it begins; the animation takes it to the destination rectangle.
    flying.addRectTransform().placeAt({0.5f, 0.5f}, {720, 1033});
    Image& flyingImage = addImage(flying, nullptr);
    // It flies over the list and the panel, and without this it would take the presses meant for
    // them.
    flyingImage.raycastTarget = false;
    auto& animate = flying.addComponent<SelectEpisodeUI_AnimateImage>();
    animate.destRect = &destination;
    animate.image = &flyingImage;
    animate.ease = Ease::OutSine;
    menu.animateImage = &animate;
    menu.upscsleIcon = &flyingImage;
}

} // namespace

// The menu is made before the parts because their handlers capture it by reference; both stand in
// the same scene. The order of the three builders sets what lies on top: the detail panel covers
// the top bar, and the bar follows the list.
void buildLoadEpisodeScene(Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& menu = scene.createObject("Menu").addComponent<SelectEpisodesUI1>();
    // Asks anew at each call, so the menu sees the state of the connection at the moment of the
    // tap.
    menu.isNetworkReachable = [] { return NetworkReachability::current().isReachable(); };
    menu.storeAddress = InstallationLinks::current().storePage;
    buildList(canvas, menu);
    buildTopBar(canvas, menu);
    buildDetailPanel(canvas, menu);
}

void registerLoadEpisodeScene(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::loadEpisode, buildLoadEpisodeScene);
}

} // namespace amorelle
