/*
 * Builds the overlays for rewards, codes and advertisements out of a few shared pieces: a card, a
 * centred text, a pill button and a close cross. Each builder makes a canvas, puts a controller on
 * an object of its own, then creates widgets whose tap handlers hold that controller by reference.
 * Several buttons usually share one controller method and differ by the number they pass, with 0
 * for leaving. Widgets the controller has to change later are handed to it as pointers, which stay
 * valid as long as the scene's objects do.
 */
#include "scenes/RewardOverlays.h"
#include "scenes/FlowLayout.h"

#include "flow/CodePopups.h"
#include "flow/DaylyBonusController.h"
#include "flow/EpisodeEndedController.h"
#include "flow/FREE_COINS_UI.h"
#include "flow/HouseAdController.h"
#include "flow/MyGameManager.h"
#include "flow/SceneNames.h"
#include "flow/UseItemController.h"
#include "flow/widgets/UI_timer.h"
#include "platform/BackKey.h"
#include "platform/Button.h"
#include "platform/Canvas.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/Scene.h"
#include "platform/SceneSystem.h"
#include "platform/Sprite.h"
#include "platform/Text.h"
#include "server/SocialManager.h"

#include <functional>
#include <string>

namespace amorelle {
namespace {

// The shapes every scene shares come from the dialogs' layout.
using flowLayout::addImage;
using flowLayout::overlayCanvas;
using flowLayout::uiPicture;

using flowLayout::gold;
using flowLayout::ink;
using flowLayout::rose;
using flowLayout::white;
constexpr Vec2 centre{0.5f, 0.5f};
constexpr Vec2 pillSize{340, 100};

// The lookup happens once, while the scene is built. Labels made from the result keep that string,
// unlike those with a LocalizedText component, which hold a key.
std::string local(const char* key) {
    return Localization::instance().getText(key);
}

// Offsets count from the parent's centre, with y upwards. In the 828 high item card, a title 80
// high at y 320 ends at 360, which is 54 below the card's top edge at 414.
Text& rewardLabel(GameObject& parent, const char* name, const std::string& shown, float size, Color color,
                  Vec2 box, Vec2 offset, FontStyle style = FontStyle::Regular) {
    GameObject& object = parent.createChild(name);
    object.addRectTransform().placeAt(centre, box, offset);
    auto& text = object.addComponent<Text>();
    text.setFontSize(size);
    text.setStyle(style);
    text.color = color;
    text.alignment = TextAlign::Center;
    text.verticalAlignment = TextVerticalAlign::Middle;
    // Text must not catch the touch, or a caption would cover the button it lies on.
    text.raycastTarget = false;
    flowLayout::fitting(text);
    text.setText(shown);
    return text;
}

// One flag picks both the sprite and the caption colour, so the two cannot get out of step: white
// on the filled pill, rose on the outlined one. The pill is returned so that callers can add
// components or give it the Esc key.
GameObject& rewardPill(GameObject& parent, const char* name, bool primary, const std::string& shown,
                       Vec2 offset, std::function<void()> onTap, Vec2 size = pillSize) {
    GameObject& object = parent.createChild(name);
    object.addRectTransform().placeAt(centre, size, offset);
    addImage(object, uiPicture(primary ? "menu/pill_rose" : "menu/pill_outline"));
    object.addComponent<Button>().onClick.connect(std::move(onTap));
    // Callers that need the caption again look it up by the name "Label", so this name is part of
    // what the function promises.
    rewardLabel(object, "Label", shown, 36, primary ? white : rose, size, {});
    return object;
}

// The size is chosen by the caller, who passes the same value on to closeCross; the two must agree
// for the cross to land in the corner.
GameObject& rewardCard(GameObject& canvas, const char* sprite, Vec2 size) {
    GameObject& object = canvas.createChild("Card");
    object.addRectTransform().placeAt(centre, size);
    addImage(object, uiPicture(std::string("rewards/") + sprite));
    return object;
}

// Esc presses this button.
GameObject& backKey(GameObject& button) {
    button.addComponent<BackKey>();
    return button;
}

// Puts the cross in the top right corner of a parent whose size is cardSize, measured from its
// centre. For a 680 by 728 card that is {288, 312}; the 88 wide button then keeps 8 from both
// edges. It also takes the Esc key, so a scene with this cross needs no other button for it.
GameObject& closeCross(GameObject& parent, Vec2 cardSize, std::function<void()> onTap) {
    GameObject& object = parent.createChild("Close");
    object.addRectTransform().placeAt(centre, {88, 88}, {cardSize.x / 2 - 52, cardSize.y / 2 - 52});
    addImage(object, uiPicture("menu/close"));
    object.addComponent<Button>().onClick.connect(std::move(onTap));
    flowLayout::labelled(object, "close");
    return backKey(object);
}

// The picture and the lower text start empty, and the title holds only a first wording. The
// controller receives pointers to all three, along with the panel itself, and is the one to fill
// them in.
void buildShowItem(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    const Vec2 size{680, 828};
    GameObject& panel = rewardCard(canvas, "card_item", size);
    auto& controller = scene.createObject("ShowItem").addComponent<UseItemController>();
    controller.transForFade = &panel;
    controller.text =
        &rewardLabel(panel, "Title", local("Взять"), 44, ink, {600, 80}, {0, 320}, FontStyle::Bold);
    GameObject& pictureObject = panel.createChild("Picture");
    pictureObject.addRectTransform().placeAt(centre, {360, 360}, {0, 60});
    controller.image = &addImage(pictureObject, nullptr, white);
    // Item pictures differ in shape; this fits them into the 360 square without distorting them.
    controller.image->preserveAspect = true;
    controller.actionText = &rewardLabel(panel, "Text", "", 34, ink, {600, 150}, {-0, -210});
    backKey(rewardPill(panel, "Close", true, local("close"), {0, -330},
                       [&controller] { controller.closeWindow(); }));
}

// Buttons that take presses only a moment after their panel came up: a player tapping through the last
// lines of an episode does not close the panel before reading it.
class ArmedLate : public Component {
public:
    // Not owned, and not checked for null. The list has to be filled before start() runs, which is
    // why the builder sets it straight after adding the component.
    std::vector<Button*> buttons;
    float seconds = 1;

protected:
    // The buttons are switched off before the routine begins its wait, so there is no moment in
    // between when a tap could get through.
    void start() override {
        for (Button* button : buttons) button->setInteractable(false);
        startRoutine(arm());
    }

private:
    // A coroutine: it gives control back at the wait and goes on from there once the time is up,
    // so the game keeps running meanwhile.
    Routine arm() {
        co_await WaitSeconds{seconds};
        for (Button* button : buttons) button->setInteractable(true);
    }
};

// This panel has neither a close cross nor an Esc button. It is left through one of its two pills,
// and for that reason delaying those two is enough to keep a hasty tap from closing it.
void buildEpisodeEnded(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    const Vec2 size{680, 648};
    GameObject& panel = rewardCard(canvas, "card_episode", size);
    auto& controller = scene.createObject("EpisodeEnded").addComponent<EpisodeEndedController>();
    rewardLabel(panel, "Title", local("ep_end_title"), 44, ink, {600, 80}, {0, 230}, FontStyle::Bold);
    GameObject& icon = panel.createChild("Crystal");
    icon.addRectTransform().placeAt(centre, {120, 120}, {0, 90});
    addImage(icon, uiPicture("story/crystal"));
    rewardLabel(panel, "Text", local("ep_end_text"), 34, ink, {600, 110}, {0, -40});
    GameObject& reward = rewardPill(panel, "Reward", true, local("ep_end_reward"), {0, -160},
                                    [&controller] { controller.buttonClicked(1); }, {520, 100});
    GameObject& menu = rewardPill(panel, "Menu", false, local("ep_end_menu"), {0, -270},
                                  [&controller] { controller.buttonClicked(0); }, {520, 100});
    auto& armed = panel.addComponent<ArmedLate>();
    // Both pointers are set, because rewardPill puts a Button on the object it returns.
    armed.buttons = {reward.getComponent<Button>(), menu.getComponent<Button>()};
}

// The claim pill carries three things at once: the button that reports 1 to the controller, the
// timer that uses its caption, and the reward component that names the kind of reward. The
// controller reaches the timer through the reward component.
void buildDaylyBonus(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    const Vec2 size{680, 728};
    GameObject& panel = rewardCard(canvas, "card_daily", size);
    auto& controller = scene.createObject("DaylyBonus").addComponent<DaylyBonusController>();
    rewardLabel(panel, "Title", local("daily_title"), 44, ink, {500, 80}, {0, 270}, FontStyle::Bold);
    GameObject& gift = panel.createChild("Gift");
    gift.addRectTransform().placeAt(centre, {240, 240}, {0, 110});
    addImage(gift, uiPicture("rewards/gift"));
    rewardLabel(panel, "DaysLabel", local("daily_days"), 30, ink, {600, 50}, {0, -40});
    controller.dayCount = &rewardLabel(panel, "Days", "0", 44, rose, {600, 60}, {0, -95}, FontStyle::Bold);
    // The tap goes to the controller and not to the reward component below, unlike the video row
    // of the bonus screen.
    GameObject& claim = rewardPill(panel, "Claim", true, local("daily_get"), {0, -200},
                                   [&controller] { controller.buttonTaped(1); }, {520, 100});
    auto& timer = claim.addComponent<UI_timer>();
    timer.text = claim.find("Label") ? claim.find("Label")->getComponent<Text>() : nullptr;
    // This takes the key, not the looked-up text. It is the same key the caption starts with, so
    // the pill reads the same before and after a countdown.
    timer.timesUPtext = "daily_get";
    auto& button = claim.addComponent<FREE_COINS_UI>();
    button.RewardType = RewardEnum::DailyReward;
    button.getTimer = &timer;
    controller.timerDaily = &button;
    closeCross(panel, size, [&controller] { controller.buttonTaped(0); });
}

// Makes one row with the icon on the left and the title beside it. In the 640 wide row the icon
// spans -295 to -185 and the title box -170 to 290, which leaves 15 between them. The row is
// itself the button, and it is returned so that the caller can add more to it.
GameObject& entry(GameObject& panel, const char* name, const char* icon, const std::string& title, float y,
                  std::function<void()> onTap) {
    GameObject& row = panel.createChild(name);
    row.addRectTransform().placeAt(centre, {640, 150}, {0, y});
    addImage(row, uiPicture("rewards/panel"));
    auto& button = row.addComponent<Button>();
    // An empty function means the caller connects its own handler later. Passing nullptr gives
    // such an empty function.
    if (onTap) button.onClick.connect(std::move(onTap));
    GameObject& picture_ = row.createChild("Icon");
    picture_.addRectTransform().placeAt(centre, {110, 110}, {-240, 0});
    addImage(picture_, uiPicture(icon));
    Text& text = rewardLabel(row, "Title", title, 34, white, {460, 130}, {60, 0}, FontStyle::Bold);
    // rewardLabel centres its text; a title next to an icon has to start at the same place in
    // every row.
    text.alignment = TextAlign::Left;
    return row;
}

// Every way to crystals in one place: the contest, a video, the daily bonus, a friend's code and a
// redemption code.
void buildBonus(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    const Vec2 size{720, 1188};
    GameObject& panel = rewardCard(canvas, "card_bonus", size);
    auto& screen = scene.createObject("Bonus").addComponent<BonusScreen>();
    rewardLabel(panel, "Title", local("bonus_title"), 44, ink, {600, 80}, {0, 500}, FontStyle::Bold);
    // Rows are 150 high and 165 apart, so 15 stay free between them: 320, 155, -10, -175, -340. A
    // new row needs the same step and a taller card. The list receives the contest, daily,
    // referral and code rows in this order, but not the video row.
    screen.plashki.push_back(&entry(panel, "Contest", "story/crystal", local("bonus_contest"), 320,
                                    [&screen] { screen.buttonTaped(1); }));
    // No handler yet: the tap belongs to the FREE_COINS_UI component, which can be added only once
    // the row exists. It is connected below.
    GameObject& videoRow = entry(panel, "Video", "story/crystal", local("free_cryst"), 155, nullptr);
    auto& timer = videoRow.addComponent<UI_timer>();
    // entry() always makes a "Title" child with a Text, so the result is used without a check.
    timer.text = videoRow.find("Title")->getComponent<Text>();
    timer.timesUPtext = "free_cryst";
    auto& video = videoRow.addComponent<FREE_COINS_UI>();
    video.RewardType = RewardEnum::TwoCrystalls;
    video.getTimer = &timer;
    videoRow.getComponent<Button>()->onClick.connect([&video] { video.buttonTaped(); });
    screen.plashki.push_back(&entry(panel, "Daily", "rewards/gift", local("daily_title"), -10,
                                    [&screen] { screen.buttonTaped(4); }));
    screen.plashki.push_back(&entry(panel, "Referral", "rewards/friends", local("bonus_refer"), -175,
                                    [&screen] { screen.buttonTaped(5); }));
    screen.plashki.push_back(&entry(panel, "Code", "rewards/ticket", local("bonus_code"), -340,
                                    [&screen] { screen.buttonTaped(6); }));
    // The pill's top edge at -425 lies 10 below the last row, which ends at -415.
    backKey(
        rewardPill(panel, "Back", false, local("close"), {0, -475}, [&screen] { screen.buttonTaped(0); }));
}

// The numbers for the popup do not follow the order on screen: Share, the upper pill, sends 2,
// Copy sends 1 and the cross sends 0.
void buildReferal(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    const Vec2 size{680, 708};
    GameObject& panel = rewardCard(canvas, "card_popup", size);
    auto& popup = scene.createObject("referal").addComponent<PopapReferControl>();
    rewardLabel(panel, "Title", local("refer_title"), 44, ink, {500, 80}, {0, 260}, FontStyle::Bold);
    rewardLabel(panel, "Text", local("refer_text"), 30, ink, {600, 150}, {0, 120});
    // Left empty here; the popup gets the pointer and supplies the player's code.
    popup.yourCode = &rewardLabel(panel, "Code", "", 40, rose, {600, 70}, {0, 0}, FontStyle::Bold);
    rewardPill(panel, "Share", true, local("refer_share"), {0, -120}, [&popup] { popup.buttonTaped(2); },
               {520, 100});
    rewardPill(panel, "Copy", false, local("refer_copy"), {0, -240}, [&popup] { popup.buttonTaped(1); },
               {520, 100});
    closeCross(panel, size, [&popup] { popup.buttonTaped(0); });
}

// Send reports 1 and the cross 0, so the four page buttons take the numbers from 2 upwards.
void buildRedemptions(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    const Vec2 size{680, 708};
    GameObject& panel = rewardCard(canvas, "card_popup", size);
    auto& popup = scene.createObject("redemptions").addComponent<PopapRedemption>();
    rewardLabel(panel, "Title", local("code_title"), 44, ink, {500, 80}, {0, 260}, FontStyle::Bold);
    rewardLabel(panel, "Text", local("code_text"), 30, ink, {600, 110}, {0, 150});
    GameObject& field = panel.createChild("Input");
    field.addRectTransform().placeAt(centre, {560, 100}, {0, 20});
    addImage(field, uiPicture("menu/pill_outline"));
    auto& input = field.addComponent<InputField>();
    // The typed text and the placeholder have the same box and type size, so what the player
    // enters appears where the hint stood.
    input.setTextComponent(&rewardLabel(field, "Text", "", 36, ink, {500, 90}, {}));
    input.setPlaceholder(
        &rewardLabel(field, "Placeholder", local("code_hint"), 36, ink.withAlpha(0.45f), {500, 90}, {}));
    popup.input = &input;
    rewardPill(panel, "Send", true, local("ok"), {0, -110}, [&popup] { popup.buttonTaped(1); });
    // The social pages, as small round buttons along the bottom.
    const char* pages[] = {"rewards/friends", "rewards/ticket", "rewards/gift", "story/crystal"};
    // Runs in parallel with the pictures above: entry i of both lists belongs to one button. The
    // loop counts to four, so both lists must keep that length.
    const char* names[] = {"settings_microblog", "page_vk", "settings_photos", "settings_facebook"};
    for (int i = 0; i < 4; ++i) {
        GameObject& page = panel.createChild("Page");
        // The centres come out at -165, -55, 55 and 165, evenly about the middle, with 22 between
        // the 88 wide buttons.
        page.addRectTransform().placeAt(centre, {88, 88}, {-165.0f + 110.0f * static_cast<float>(i), -240});
        addImage(page, uiPicture(pages[i]));
        // The index is copied into the handler, because the loop variable is gone by the time of a
        // tap. The four buttons send 2, 3, 4 and 5.
        page.addComponent<Button>().onClick.connect([&popup, i] { popup.buttonTaped(2 + i); });
        flowLayout::labelled(page, names[i]);
    }
    closeCross(panel, size, [&popup] { popup.buttonTaped(0); });
}

// The poster is a button too: tapping the picture and tapping the pill below it both send 1. Its
// sprite is left empty for the popup to set through the background pointer.
void buildKonkursPop(Scene& scene) {
    GameObject& canvas = overlayCanvas(scene);
    auto& popup = scene.createObject("konkursPop").addComponent<KonkursPopapView>();
    GameObject& poster = canvas.createChild("Poster");
    poster.addRectTransform().placeAt(centre, {720, 1033}, {0, 60});
    popup.background = &addImage(poster, nullptr, white);
    popup.background->preserveAspect = true;
    poster.addComponent<Button>().onClick.connect([&popup] { popup.buttonTaped(1); });
    // The poster ends at -456.5 and the pill begins at -490, so they do not touch.
    rewardPill(canvas, "More", true, local("konkurs_more"), {0, -540}, [&popup] { popup.buttonTaped(1); });
    // The cross is a child of the poster, so the size given is the poster's and the cross moves
    // with it.
    closeCross(poster, {720, 1033}, [&popup] { popup.buttonTaped(0); });
}

// Makes its own Canvas instead of using overlayCanvas, and lets the picture fill it from edge to
// edge in place of a card.
void buildHouseAd(Scene& scene) {
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& poster = canvas.createChild("Poster");
    poster.addRectTransform().stretch();
    addImage(poster, uiPicture("rewards/house_ad"));
    auto& controller = scene.createObject("houseAd").addComponent<HouseAdController>();
    rewardLabel(canvas, "Title", "Amorelle", 80, white, {760, 120}, {0, 560}, FontStyle::Bold);
    rewardLabel(canvas, "Text", local("house_ad_text"), 36, white, {700, 160}, {0, -480});
    GameObject& close = canvas.createChild("Close");
    close.addRectTransform().placeAt({1, 1}, {160, 88}, {-100, -80});
    addImage(close, uiPicture("menu/pill_outline"));
    // The button stays enabled here. Taps go straight to the controller, which also has the
    // countdown text and so can judge them by the time left.
    close.addComponent<Button>().onClick.connect([&controller] { controller.closeTaped(); });
    // The countdown is the close button's only caption, and is empty until the controller writes
    // to it.
    controller.countdown = &rewardLabel(close, "Countdown", "", 34, rose, {160, 88}, {});
}

} // namespace

void registerRewardOverlayScenes(SceneSystem& scenes) {
    scenes.registerScene(sceneNames::showItem, buildShowItem);
    scenes.registerScene(sceneNames::episodeEnded, buildEpisodeEnded);
    scenes.registerScene(sceneNames::dailyBonus, buildDaylyBonus);
    scenes.registerScene(sceneNames::bonus, buildBonus);
    // Both names lead to the same builder. The texts come from the localization lookup, so one
    // layout serves either name.
    scenes.registerScene(sceneNames::bonusEnglish, buildBonus);
    scenes.registerScene(sceneNames::referral, buildReferal);
    scenes.registerScene(sceneNames::redemptions, buildRedemptions);
    scenes.registerScene(sceneNames::contest, buildKonkursPop);
    scenes.registerScene(sceneNames::houseAd, buildHouseAd);
}

} // namespace amorelle
