/*
 * Runs the dressing screen. start() pulls the heroine and the saved numbers into look_, draws the
 * four layers and selects a first mode. After that, a tap on an arrow or a mode icon changes look_
 * and goes through updateCurrentEditMode(), which redraws the current mode's layer, hands its item
 * and price to offer_ and asks for the neighbouring pictures. Finishing leads from completeTAped()
 * through the look-up question and the price check to completeEditor(), which saves the look and
 * loads the first scene. questions_ and purchase_ carry state between a tap and its later
 * callback. setUp() has to come before start(), which draws into the views it hands over.
 */
#include "flow/SkinEditor.h"

#include "flow/MyGameManager.h"
#include "persistence/EpisodeData.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Image.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/SpriteRenderer.h"
#include "platform/Text.h"
#include "platform/TweenSystem.h"
#include "server/ProtoContentOrder.h"
#include "server/SocialManager.h"
#include "story/AudioManager.h"
#include "story/CharacterControl.h"
#include "story/Character_HERO.h"
#include "story/DialogueCaseInfo.h"
#include "story/Fade.h"
#include "story/TextDisplay.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace amorelle {
namespace {

// Position of a number in a list, or -1.
int32_t positionOf(const std::vector<int32_t>& numbers, int32_t number) {
    auto found = std::find(numbers.begin(), numbers.end(), number);
    return found == numbers.end() ? -1 : static_cast<int32_t>(found - numbers.begin());
}

// Steps below the first wrap to the last, steps past the last wrap to the first.
int32_t wrapped(int32_t index, size_t count) {
    // An empty list also gives 0, which is no valid index into it, so callers test for emptiness
    // before they index.
    if (count == 0) return 0;
    // This is no modulo: any distance below the start lands on the last entry. With 4 entries, -1
    // and -3 both give 3, while 4 and 6 both give 0.
    if (index < 0) return static_cast<int32_t>(count) - 1;
    if (static_cast<size_t>(index) >= count) return 0;
    return index;
}

// Accessories wrap through none, which sits between the last one and the first (-1).
int32_t wrappedAccessory(int32_t index, size_t count) {
    // With 3 accessories, stepping back from none (-1) gives -2 and so 2, and stepping on from 2
    // gives 3 and so -1. With no accessories each input ends at -1.
    if (index < -1) return static_cast<int32_t>(count) - 1;
    // The count is cast to signed for this comparison; compared as unsigned, -1 would turn into a
    // huge number and look past the end.
    if (index >= static_cast<int32_t>(count)) return -1;
    return index;
}

// The chosen mode's icon is drawn full and larger, the others faint.
constexpr Color chosenIcon{1, 1, 1, 1};
constexpr Color otherIcon{1, 1, 1, 0.8f};

// A coroutine that start() launches. It holds the engine by reference across the wait, so the
// engine must outlive it.
Routine showControlsAfter(Engine& engine, float seconds) {
    co_await WaitSeconds{seconds};
    engine.tweens().restartById("ed_show");
}

} // namespace

void SkinEditor::Wardrobe::offer(std::vector<int32_t> clothes, std::vector<int32_t> accessories,
                                 int32_t wornClothes, int32_t wornAccessory) {
    // The lists are moved in first because the searches below read the members, not the emptied
    // parameters.
    clothesNums_ = std::move(clothes);
    accessNums_ = std::move(accessories);
    accessIterator_ = wornAccessory == -1 ? -1 : positionOf(accessNums_, wornAccessory);
    // positionOf() gives -1 for clothes that are not offered, and max() lifts that to 0. With {3,
    // 7, 9} on offer, worn 7 gives position 1, and worn 5 gives -1, then 0, which is number 3. The
    // position is 0 for an empty list too, so clothesAfter() checks for that before indexing.
    clothesIterator_ = std::max(wornClothes < 0 ? -1 : positionOf(clothesNums_, wornClothes), 0);
}

int32_t SkinEditor::Wardrobe::clothesAfter(int32_t steps) const {
    // Turns a position into an item number. Steps of 0 give the clothes worn now, which is how
    // clothes() uses it.
    return clothesNums_.empty() ? -1 : clothesNums_[wrapped(clothesIterator_ + steps, clothesNums_.size())];
}

int32_t SkinEditor::Wardrobe::accessoryAfter(int32_t steps) const {
    // The -1 here is a position meaning none, and it is passed on as the number -1, so callers
    // need a single test for both.
    const int32_t at = wrappedAccessory(accessIterator_ + steps, accessNums_.size());
    return at == -1 ? -1 : accessNums_[at];
}

void SkinEditor::Wardrobe::stepClothes(int32_t steps) {
    // Moves the position, not the item number: the numbers may have gaps, while the positions run
    // without them.
    clothesIterator_ = wrapped(clothesIterator_ + steps, clothesNums_.size());
}

void SkinEditor::Wardrobe::stepAccessory(int32_t steps) {
    accessIterator_ = wrappedAccessory(accessIterator_ + steps, accessNums_.size());
}

void SkinEditor::Wardrobe::wearClothesAt(size_t position) {
    // A position past the end leaves the clothes as they were.
    if (position < clothesNums_.size()) clothesIterator_ = static_cast<int32_t>(position);
}

// The heroine must not be null, as her lists are read at once to bring the saved numbers into
// range. A saved body of 5 with 3 bodies becomes 0, and a negative one becomes the last.
void SkinEditor::Look::begin(std::shared_ptr<HeroPerson> heroine, int32_t body, int32_t hair,
                             Wardrobe wardrobe) {
    heroine_ = std::move(heroine);
    body_ = wrapped(body, heroine_->bodies.size());
    hair_ = wrapped(hair, heroine_->hairDesc.size());
    wardrobe_ = std::move(wardrobe);
}

// The meaning of the result depends on the mode: for body and hair it is a position in the
// heroine's list, for clothes and accessories an item number, or -1 for none. With no bodies or
// hair it is 0, so a caller has to check before indexing.
int32_t SkinEditor::Look::after(int32_t steps) const {
    switch (mode_) {
    case BodyMode:
        return wrapped(body_ + steps, heroine_->bodies.size());
    case HairMode:
        return wrapped(hair_ + steps, heroine_->hairDesc.size());
    case ClothesMode:
        return wardrobe_.clothesAfter(steps);
    default:
        return wardrobe_.accessoryAfter(steps);
    }
}

void SkinEditor::Look::choose(int32_t mode) {
    mode_ = static_cast<Mode>(std::clamp<int32_t>(mode, BodyMode, AccessoryMode));
}

// Body and hair can take the result of after() directly, because their position is what is stored.
// The wardrobe has to step itself: after() would give an item number where it keeps a position.
void SkinEditor::Look::step(int32_t steps) {
    switch (mode_) {
    case BodyMode:
        body_ = after(steps);
        break;
    case HairMode:
        hair_ = after(steps);
        break;
    case ClothesMode:
        wardrobe_.stepClothes(steps);
        break;
    default:
        wardrobe_.stepAccessory(steps);
        break;
    }
}

// clothesPaid tells whether a number still has to be paid for, which leaves the account out of
// this class. The offered clothes are tried from the front and the first unpaid ones are worn;
// when each of them has to be paid for, the clothes stay as they are.
void SkinEditor::Look::takeFree(bool clothes, bool accessory, bool hair,
                                const std::function<bool(int32_t)>& clothesPaid) {
    if (accessory) wardrobe_.takeOffAccessory();
    if (clothes) {
        const std::vector<int32_t>& offered = wardrobe_.clothesOffered();
        for (size_t i = 0; i < offered.size(); ++i) {
            if (clothesPaid(offered[i])) continue;
            wardrobe_.wearClothesAt(i);
            break;
        }
    }
    if (hair) hair_ = 0;
}

SkinEditor::Offer::Badge SkinEditor::Offer::show(const SpritedDecription* item, ContentType kind,
                                                 int32_t price) {
    // Read before price_ is overwritten, since badgeShown() depends on it. A price going from 0 to
    // 30 gives Comes, from 30 to 50 Stays, and from 50 to 0 Goes.
    const bool wasShown = badgeShown();
    currentDesc_ = item;
    currentContentType_ = kind;
    // A negative price counts as free.
    price_ = std::max(price, 0);
    if (wasShown == badgeShown()) return Badge::Stays;
    return badgeShown() ? Badge::Comes : Badge::Goes;
}

std::vector<int32_t> SkinEditor::CreateMassiveIdsFromListDescr(const std::vector<SpritedDecription>& items,
                                                               const std::vector<std::string>& blocked) {
    std::vector<int32_t> numbers;
    numbers.reserve(items.size());
    for (const SpritedDecription& item : items) {
        // Blocking compares the identifier text, before it is parsed, so "07" in the blocked list
        // does not block an item called "7".
        if (std::find(blocked.begin(), blocked.end(), item.Id()) != blocked.end()) continue;
        const std::string_view id = item.Id();
        int32_t number = 0;
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
        // The whole identifier has to be a number that fits: "12" passes, while "12a" stops early
        // at the "a", and an empty or overflowing one reports an error. Without the check on end,
        // "12a" would be taken for item 12.
        if (id.empty() || error != std::errc() || end != id.data() + id.size()) {
            // An item the editor cannot address by number would never show; leave it out.
            Log::warning("SkinEditor: item id \"" + item.Id() + "\" is not a number");
            continue;
        }
        numbers.push_back(number);
    }
    return numbers;
}

void SkinEditor::setUp(Views views, DialogueGraph questions) {
    views_ = std::move(views);
    questions_ = Questions(std::move(questions));
}

// Null when the character on the left is missing or is some other kind of presenter, so each use
// tests the result.
Character_HERO* SkinEditor::hero() const {
    return dynamic_cast<Character_HERO*>(views_.LeftChar);
}

void SkinEditor::start() {
    Character_HERO* character = hero();
    if (character) {
        // A renderer the scene supplied wins; the presenter's own fills in just the layers left
        // null.
        if (!views_.body) views_.body = character->spriteRenderer;
        if (!views_.hair) views_.hair = character->hairSpriteRender;
        if (!views_.clothes) views_.clothes = character->clothSpriteRender;
        if (!views_.acessories) views_.acessories = character->accessSpriteRender;
    }
    MyGameManager* manager = MyGameManager::instance;
    std::shared_ptr<HeroPerson> heroine = manager ? manager->resourceManager->currentHero : nullptr;
    if (!heroine) {
        Log::error("SkinEditor: the prepared episode has no heroine");
        // An empty heroine keeps the editor running: look_ can be dereferenced everywhere, and the
        // empty lists lead to bare layers and no price.
        heroine = std::make_shared<HeroPerson>();
    }
    // The editor draws the look itself: the presenter must not put the stored one back on.
    if (character) {
        character->clothesAutoUpdate = false;
        character->UpdateCharacterWithPerson(heroine, false);
    }

    EpisodeData* progress = EpisodeData::instance.get();
    Wardrobe wardrobe;
    // Clothes named by the editor flags replace the heroine's list entirely, so blockedClothes has
    // no effect on them. Without a progress record the worn numbers are -1, which gives the first
    // clothes and no accessory.
    wardrobe.offer(manager && !manager->editorFlags.availableClothes().empty()
                       ? manager->editorFlags.availableClothes()
                       : CreateMassiveIdsFromListDescr(heroine->clothesDesc, heroine->blockedClothes),
                   CreateMassiveIdsFromListDescr(heroine->accessDesc),
                   progress ? progress->getValueForKey("clothesNum", -1) : -1,
                   progress ? progress->getAccessoriesNum() : -1);
    // look_ takes over the heroine here, so the local pointer must not be used below this call.
    look_.begin(std::move(heroine), progress ? progress->getValueForKey("bodyNum", 0) : 0,
                progress ? progress->getValueForKey("hairNum", 0) : 0, std::move(wardrobe));

    // Every layer is drawn before the first mode's refresh sets the buy display.
    updateBody();
    // This also sets the buy display, for hair, so it has to run before modeSelected(). Clothes
    // and accessories are drawn through their show functions, which leave that display alone.
    updateHair();
    showClothesLayer();
    showAccessoryLayer();
    for (Image* icon : views_.modeIcons)
        if (icon) icon->color = otherIcon;
    const int32_t firstMode =
        manager && manager->editorFlags.SkinEditorFirstChoises() ? BodyMode : ClothesMode;
    // modeSelected() repaints the mode being left before the one entered. Here both are the same,
    // and the chosen look, painted second, stays.
    look_.choose(firstMode);
    modeSelected(firstMode);

    if (AudioManager* audio = MyGameManager::audio()) audio->masterVolumeAnimate(false);
    if (manager && manager->fade) manager->fade->MakeAllBlack(false, [] {});
    startRoutine(showControlsAfter(engine(), 0.5f));
}

void SkinEditor::modeSelected(int32_t mode) {
    auto paint = [this](int32_t which, Color color, float scale) {
        const std::vector<Image*>& icons = views_.modeIcons;
        // The scene may supply fewer icons than there are modes, or null ones; those are skipped.
        if (which < 0 || static_cast<size_t>(which) >= icons.size() || !icons[which]) return;
        icons[which]->color = color;
        icons[which]->transform().setLocalScale({scale, scale, scale});
    };
    // The old icon is reset before choose() replaces the mode, as afterwards nothing remembers
    // which one it was. The second paint asks look_ for the mode instead of using the parameter,
    // because choose() clamps it: 9 becomes 3, and icon 3 is lit.
    paint(look_.mode(), otherIcon, 1);
    look_.choose(mode);
    paint(look_.mode(), chosenIcon, 1.2f);
    updateCurrentEditMode();
}

void SkinEditor::nextTaped(int32_t) {
    look_.step(1);
    updateCurrentEditMode();
}

void SkinEditor::prevTaped(int32_t) {
    look_.step(-1);
    updateCurrentEditMode();
}

// The common refresh after a mode change, a step, a purchase or a return to free items. Beyond
// redrawing, it works out the price again, so an item unlocked meanwhile loses its badge here.
void SkinEditor::updateCurrentEditMode() {
    switch (look_.mode()) {
    case BodyMode:
        updateBody();
        break;
    case HairMode:
        updateHair();
        break;
    case ClothesMode:
        updateClothes();
        break;
    default:
        updateAccessory();
        break;
    }
    wantNeighbouringLooks();
}

// Looks are decoded when first wanted: the ones a tap on next or previous would show are asked for now,
// so the tap shows its look at once.
void SkinEditor::wantNeighbouringLooks() const {
    auto want = [](const std::shared_ptr<Sprite>& sprite) {
        if (sprite) sprite->texture()->wantPixels();
    };
    const HeroPerson& heroine = look_.heroine();
    // look_.after() gives the neighbours without moving the look, with the same wrapping a real
    // step would use.
    for (const int32_t step : {-1, 1}) {
        const int32_t shown = look_.after(step);
        switch (look_.mode()) {
        case BodyMode:
            // With no bodies, after() still gives 0, so the list is tested before it is indexed.
            if (!heroine.bodies.empty()) want(heroine.bodies[shown]);
            break;
        case HairMode:
            if (const SpritedDecription* item = heroine.getHairForNumber(shown)) want(item->Sprite());
            break;
        case ClothesMode:
            // A number of -1 stands for nothing to wear, so there is no picture to ask for.
            if (shown >= 0) want(heroine.getClothesSpriteForNumber(shown));
            break;
        default:
            if (shown >= 0) want(heroine.getAccessoriesSpriteForNumber(shown));
            break;
        }
    }
}

void SkinEditor::updateBody() {
    const HeroPerson& heroine = look_.heroine();
    if (Character_HERO* character = hero()) character->bodyNum = look_.body();
    if (views_.body) views_.body->sprite = heroine.bodies.empty() ? nullptr : heroine.bodies[look_.body()];
    // A body is never sold, so the item is null and the price 0, which sends a badge left by
    // another mode away. The kind is a mere filler: buyTaped() stops at the null item before
    // reading it.
    updateUIwithprice(nullptr, ContentType::ClothesType, 0);
}

void SkinEditor::updateHair() {
    const SpritedDecription* item = look_.heroine().getHairForNumber(look_.hair());
    if (Character_HERO* character = hero()) character->hairNum = look_.hair();
    if (views_.hair) views_.hair->sprite = item ? item->Sprite() : nullptr;
    udapteBuyButtonWith(item, ContentType::HairType);
}

// Draws the clothes without touching the buy display, so it can run while another mode is being
// edited. With no clothes on offer the number is -1 and the layer is emptied.
void SkinEditor::showClothesLayer() {
    const int32_t worn = look_.clothes();
    if (Character_HERO* character = hero()) character->clothesNum = worn;
    if (views_.clothes)
        views_.clothes->sprite = worn < 0 ? nullptr : look_.heroine().getClothesSpriteForNumber(worn);
}

void SkinEditor::updateClothes() {
    showClothesLayer();
    udapteBuyButtonWith(look_.heroine().getClothesForNumber(look_.clothes()), ContentType::ClothesType);
}

void SkinEditor::showAccessoryLayer() {
    if (Character_HERO* character = hero()) character->acessNum = look_.accessory();
    if (views_.acessories)
        views_.acessories->sprite = look_.heroine().getAccessoriesSpriteForNumber(look_.accessory());
}

void SkinEditor::updateAccessory() {
    showAccessoryLayer();
    udapteBuyButtonWith(look_.heroine().getAccessoriesForNumber(look_.accessory()), ContentType::AccessType);
}

// An item costs something when it exists, has a price above 0, and the account, with its content
// loaded, says it is still to be paid for. If one of these fails, the answer is false and the item
// counts as free.
bool SkinEditor::isNeedPayFor(const SpritedDecription* item, ContentType kind) const {
    const SocialManager* manager = MyGameManager::account();
    return item && item->Intfield() > 0 && manager && manager->currentContent() &&
           manager->isNeedPayFor(item->Id(), kind);
}

void SkinEditor::udapteBuyButtonWith(const SpritedDecription* item, ContentType kind) {
    updateUIwithprice(item, kind, isNeedPayFor(item, kind) ? item->Intfield() : 0);
}

void SkinEditor::updateUIwithprice(const SpritedDecription* item, ContentType kind, int32_t price) {
    const Offer::Badge badge = offer_.show(item, kind, price);
    TweenSystem& tweens = engine().tweens();
    if (badge == Offer::Badge::Goes) {
        // The opposite animation is paused first; otherwise both could run on the badge when the
        // player steps quickly between paid and free items.
        tweens.pauseById("money_show");
        tweens.restartById("money_hide");
    } else if (badge == Offer::Badge::Comes) {
        if (views_.coinInfo) views_.coinInfo->setActive(true);
        tweens.pauseById("money_hide");
        tweens.restartById("money_show");
    }
    // Apply and buy take turns: exactly one of them is meant to be active. The price text is
    // written just when there is a price, so a departing badge keeps its last number instead of
    // turning to 0.
    const bool paid = offer_.badgeShown();
    if (views_.aplyBtn) views_.aplyBtn->setActive(!paid);
    if (views_.buyButton) views_.buyButton->setActive(paid);
    if (paid && views_.priceOfItem) views_.priceOfItem->setText(std::to_string(offer_.price()));
}

void SkinEditor::buyTaped() {
    SocialManager* manager = MyGameManager::account();
    if (!manager || !offer_.item() || !offer_.badgeShown() || questions_.asking()) return;
    // Copied now and captured by the callback, since offer_ may show another item by the time the
    // server answers.
    const int32_t price = offer_.price();
    // Coins equal to the price are enough: 30 coins buy an item for 30 and leave 0. The test comes
    // before purchase_.begin(), so a refusal leaves no purchase pending.
    if (manager->coinsCount() < price) {
        MyGameManager::instance->notEnoughCrystals();
        return;
    }
    if (!purchase_.begin()) return;
    MyGameManager::instance->showOrHideSimpleLoader(true);
    manager->ulockContent(MyGameManager::instance->novelState().currentNovelId(), offer_.item()->Id(),
                          std::to_string(price), offer_.kind(),
                          guarded(lifetime(), [this, price](ServerAnswer) {
                              purchase_.end();
                              SocialManager* paying = MyGameManager::account();
                              // The balance is read again when the answer comes, so coins gained
                              // or spent during the wait are kept in the sum.
                              if (paying) paying->setCoinsCount(paying->coinsCount() - price);
                              if (MyGameManager::instance)
                                  MyGameManager::instance->showOrHideSimpleLoader(false);
                              updateCurrentEditMode();
                          }));
}

// Starts the finishing dialogue. The controls are sent off with "ed_hide", and backToEditing()
// brings them in again with "ed_show".
void SkinEditor::completeTAped() {
    if (purchase_.waiting() || questions_.asking()) return;
    engine().tweens().restartById("ed_hide");
    showLookUpDialog();
}

void SkinEditor::topButtonTaped(bool leftButton) {
    if (MyGameManager::instance) MyGameManager::instance->topMenuButtonTaped(leftButton ? 1 : 0);
}

// Shows one question in the heroine's name and passes the index of the chosen answer to the
// handler. The answers come as a separate copy, which lets the paying question carry a price that
// the stored graph does not have.
void SkinEditor::askQuestion(const DialogueCaseInfo& question, std::vector<DialogueCaseVariant> answers,
                             DialogueEmotion emotion, std::function<void(int)> answered) {
    TextDisplay* display = views_.textDisplay;
    if (!display) return;
    questions_.ask();
    Localization& localization = Localization::instance();
    display->nextBubleType = BubleType::Talk;
    display->nextDisplayString = localization.getText(question.textInfo);
    display->nextDisplayPersonaName = look_.heroine().personName();
    display->showTextFrom(Direction::Left);
    if (views_.LeftChar) views_.LeftChar->UpdateCharacterWithEmotion(emotion);
    display->needPoly = true;
    display->showVariants(answers, true,
                          guarded(lifetime(), [this, answered = std::move(answered)](int answer) {
                              // Cleared before the handler runs, because the handler may ask the
                              // next question at once: the look-up answer can lead straight to the
                              // paying one. The other way round, this would wipe the flag that the
                              // new question has just set.
                              questions_.answered();
                              answered(answer);
                          }));
}

void SkinEditor::hideQuestion() {
    if (!views_.textDisplay) return;
    views_.textDisplay->needShow = false;
    views_.textDisplay->unshowTextView();
}

void SkinEditor::backToEditing() {
    if (views_.LeftChar) views_.LeftChar->UpdateCharacterWithEmotion(DialogueEmotion::Default);
    TweenSystem& tweens = engine().tweens();
    tweens.restartById("ed_show");
    // The choice list sends its own price chip away under the same name as the badge's: bring the
    // badge back when the item on show still has a price.
    if (offer_.badgeShown()) {
        tweens.pauseById("money_hide");
        if (views_.coinInfo) views_.coinInfo->setActive(true);
        tweens.restartById("money_show");
    }
}

// Answer 1 goes back to editing, and any other goes on to the price check. It is asked again after
// the player takes the free items, since the look has changed by then.
void SkinEditor::showLookUpDialog() {
    const DialogueCaseInfo* question = questions_.lookUp();
    if (!question) {
        Log::error("SkinEditor: the editor's dialogue has no questions");
        chekPaingContentAndGo();
        return;
    }
    askQuestion(*question, question->caseVariants, DialogueEmotion::Happy, [this](int answer) {
        hideQuestion();
        if (answer == 1) {
            backToEditing();
            return;
        }
        chekPaingContentAndGo();
    });
}

// Adds up what is still to be paid for in the finished look, whichever mode is on show: clothes
// for 30 and hair for 20 give 50, and an accessory already unlocked adds nothing. A total of 0
// finishes at once, without a question.
void SkinEditor::chekPaingContentAndGo() {
    const HeroPerson& heroine = look_.heroine();
    const SpritedDecription* clothesItem = heroine.getClothesForNumber(look_.clothes());
    const SpritedDecription* accessoryItem = heroine.getAccessoriesForNumber(look_.accessory());
    const SpritedDecription* hairItem = heroine.getHairForNumber(look_.hair());
    const bool clothesMarked = isNeedPayFor(clothesItem, ContentType::ClothesType);
    const bool accessoryMarked = isNeedPayFor(accessoryItem, ContentType::AccessType);
    const bool hairMarked = isNeedPayFor(hairItem, ContentType::HairType);
    int32_t total = 0;
    if (clothesMarked) total += clothesItem->Intfield();
    if (accessoryMarked) total += accessoryItem->Intfield();
    if (hairMarked) total += hairItem->Intfield();
    if (total == 0) {
        completeEditor();
        return;
    }
    const DialogueCaseInfo* question = questions_.paying();
    if (!question) {
        Log::error("SkinEditor: the editor's dialogue has no paying question");
        backToEditing();
        return;
    }
    // A copy, so the total is not written into the stored question, which may be asked again with
    // another sum. The third answer is the one that pays, handled as answer 2 below, so the price
    // goes there.
    std::vector<DialogueCaseVariant> answers = question->caseVariants;
    if (answers.size() > 2) answers[2].price = total;
    // Captured by value, as this function has returned by the time an answer comes. The item
    // pointers lead into the heroine that look_ keeps, so her lists must not change while the
    // question is open.
    askQuestion(*question, std::move(answers), DialogueEmotion::Thinked, [=, this](int answer) {
        hideQuestion();
        if (answer == 0) {
            backToEditing();
            return;
        }
        if (answer == 1) {
            takeFreeItems(clothesMarked, accessoryMarked, hairMarked);
            showLookUpDialog();
            return;
        }
        if (answer != 2) return;
        // One order for each marked item, at its own price; together they come to the total.
        std::vector<ProtoContentOrder> orders;
        if (accessoryMarked)
            orders.emplace_back(accessoryItem->Id(), std::to_string(accessoryItem->Intfield()),
                                ContentType::AccessType);
        if (clothesMarked)
            orders.emplace_back(clothesItem->Id(), std::to_string(clothesItem->Intfield()),
                                ContentType::ClothesType);
        if (hairMarked)
            orders.emplace_back(hairItem->Id(), std::to_string(hairItem->Intfield()), ContentType::HairType);
        SocialManager* manager = MyGameManager::account();
        if (!manager) return;
        if (manager->coinsCount() < total) {
            MyGameManager::instance->notEnoughCrystals();
            return;
        }
        // Taken before the coins are deducted, so a second order cannot charge again while this
        // one waits. Unlike buyTaped(), the coins go down as the order is sent, not when the
        // answer arrives.
        if (!purchase_.begin()) return;
        manager->setCoinsCount(manager->coinsCount() - total);
        manager->ulockMultiContent(MyGameManager::instance->novelState().currentNovelId(), orders,
                                   guarded(lifetime(), [this](ServerAnswer) {
                                       purchase_.end();
                                       completeEditor();
                                   }));
    });
}

// Puts the marked items back to free ones and redraws. updateHair() also sets the buy display, so
// updateCurrentEditMode() has to come last: when the body is being edited, the display would
// otherwise be left offering the hair.
void SkinEditor::takeFreeItems(bool clothesMarked, bool accessoryMarked, bool hairMarked) {
    const HeroPerson& heroine = look_.heroine();
    look_.takeFree(clothesMarked, accessoryMarked, hairMarked, [this, &heroine](int32_t clothes) {
        return isNeedPayFor(heroine.getClothesForNumber(clothes), ContentType::ClothesType);
    });
    showAccessoryLayer();
    showClothesLayer();
    if (hairMarked) updateHair();
    updateCurrentEditMode();
}

// Saves under the same keys that start() reads, so the editor opens with this look next time.
// Without a progress record nothing is saved, but the story still opens; without a manager the
// look is saved and no scene is loaded.
void SkinEditor::completeEditor() {
    MyGameManager* manager = MyGameManager::instance;
    EpisodeData* progress = EpisodeData::instance.get();
    // No analytics service on this platform: the event goes to the log.
    Log::info("event cloth_" + (progress ? progress->CurrentNovel() : std::string()) +
              " v=" + std::to_string(look_.clothes()));
    if (progress) {
        progress->setValueForKey("bodyNum", look_.body());
        progress->setValueForKey("hairNum", look_.hair());
        progress->setValueForKey("clothesNum", look_.clothes());
        progress->setAccessoriesNum(look_.accessory());
        progress->saveToDisc(manager ? manager->novelState().currentNovelName() : progress->CurrentNovel());
    }
    if (!manager) return;
    manager->editorFlags.finished();
    // Comes last, after the look is on disc and the editor flags are marked finished, so the scene
    // starts with both in place.
    manager->loadFirstScene();
}

} // namespace amorelle
