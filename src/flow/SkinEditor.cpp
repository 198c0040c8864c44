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
    if (count == 0) return 0;
    if (index < 0) return static_cast<int32_t>(count) - 1;
    if (static_cast<size_t>(index) >= count) return 0;
    return index;
}

// Accessories wrap through none, which sits between the last one and the first (-1).
int32_t wrappedAccessory(int32_t index, size_t count) {
    if (index < -1) return static_cast<int32_t>(count) - 1;
    if (index >= static_cast<int32_t>(count)) return -1;
    return index;
}

Routine showControlsAfter(Engine& engine, float seconds) {
    co_await WaitSeconds{seconds};
    engine.tweens().restartById("ed_show");
}

} // namespace

std::vector<int32_t> SkinEditor::CreateMassiveIdsFromListDescr(const std::vector<SpritedDecription>& items,
                                                               const std::vector<std::string>& blocked) {
    std::vector<int32_t> numbers;
    numbers.reserve(items.size());
    for (const SpritedDecription& item : items) {
        if (std::find(blocked.begin(), blocked.end(), item.Id()) != blocked.end()) continue;
        const std::string_view id = item.Id();
        int32_t number = 0;
        const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), number);
        if (id.empty() || error != std::errc() || end != id.data() + id.size()) {
            // An item the editor cannot address by number would never show; leave it out.
            Log::warning("SkinEditor: item id \"" + item.Id() + "\" is not a number");
            continue;
        }
        numbers.push_back(number);
    }
    return numbers;
}

void SkinEditor::start() {
    character_HERO = dynamic_cast<Character_HERO*>(LeftChar);
    if (character_HERO) {
        if (!body) body = character_HERO->spriteRenderer;
        if (!hair) hair = character_HERO->hairSpriteRender;
        if (!clothes) clothes = character_HERO->clothSpriteRender;
        if (!acessories) acessories = character_HERO->accessSpriteRender;
    }
    MyGameManager* manager = MyGameManager::instance;
    heroPerson = manager ? manager->resourceManager->currentHero : nullptr;
    if (!heroPerson) {
        Log::error("SkinEditor: the prepared episode has no heroine");
        heroPerson = std::make_shared<HeroPerson>();
    }
    // The editor draws the look itself: the presenter must not put the stored one back on.
    if (character_HERO) {
        character_HERO->clothesAutoUpdate = false;
        character_HERO->UpdateCharacterWithPerson(heroPerson, false);
    }

    EpisodeData* progress = EpisodeData::instance.get();
    bodyNum = progress ? progress->getValueForKey("bodyNum", 0) : 0;
    hairNum = progress ? progress->getValueForKey("hairNum", 0) : 0;
    clothesNum = progress ? progress->getValueForKey("clothesNum", -1) : -1;
    acessNum = progress ? progress->getAccessoriesNum() : -1;

    clothesNums = manager && !manager->editorFlags.availableClothes().empty()
                      ? manager->editorFlags.availableClothes()
                      : CreateMassiveIdsFromListDescr(heroPerson->clothesDesc, heroPerson->blockedClothes);
    accessNums = CreateMassiveIdsFromListDescr(heroPerson->accessDesc);
    accessIterator = acessNum == -1 ? -1 : positionOf(accessNums, acessNum);
    if (accessIterator == -1) acessNum = -1;
    clothesIterator = clothesNum < 0 ? -1 : positionOf(clothesNums, clothesNum);
    if (clothesIterator == -1) {
        clothesIterator = 0;
        clothesNum = clothesNums.empty() ? -1 : clothesNums.front();
    }

    // Every layer is drawn before the first mode's refresh sets the buy display.
    updateBody();
    updateHair();
    showClothesLayer();
    showAccessoryLayer();
    for (Image* icon : modeIcons)
        if (icon) icon->color = color_dis;
    const int32_t firstMode =
        manager && manager->editorFlags.SkinEditorFirstChoises() ? BodyMode : ClothesMode;
    currentMode = firstMode;
    modeSelected(firstMode);

    if (AudioManager::instance) AudioManager::instance->masterVolumeAnimate(false);
    if (manager && manager->fade) manager->fade->MakeAllBlack(false, [] {});
    startRoutine(showControlsAfter(engine(), 0.5f));
}

void SkinEditor::modeSelected(int32_t mode) {
    auto paint = [this](int32_t which, Color color, float scale) {
        if (which < 0 || static_cast<size_t>(which) >= modeIcons.size() || !modeIcons[which]) return;
        modeIcons[which]->color = color;
        modeIcons[which]->transform().setLocalScale({scale, scale, scale});
    };
    paint(currentMode, color_dis, 1);
    currentMode = std::clamp<int32_t>(mode, BodyMode, AccessoryMode);
    paint(currentMode, color_ena, 1.2f);
    updateCurrentEditMode();
}

void SkinEditor::nextTaped(int32_t) {
    switch (currentMode) {
    case BodyMode:
        ++bodyNum;
        break;
    case HairMode:
        ++hairNum;
        break;
    case ClothesMode:
        ++clothesIterator;
        break;
    default:
        ++accessIterator;
        break;
    }
    updateCurrentEditMode();
}

void SkinEditor::prevTaped(int32_t) {
    switch (currentMode) {
    case BodyMode:
        --bodyNum;
        break;
    case HairMode:
        --hairNum;
        break;
    case ClothesMode:
        --clothesIterator;
        break;
    default:
        --accessIterator;
        break;
    }
    updateCurrentEditMode();
}

void SkinEditor::updateCurrentEditMode() {
    switch (currentMode) {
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
    for (const int32_t step : {-1, 1}) {
        switch (currentMode) {
        case BodyMode:
            if (!heroPerson->bodies.empty())
                want(heroPerson->bodies[wrapped(bodyNum + step, heroPerson->bodies.size())]);
            break;
        case HairMode:
            if (const SpritedDecription* item =
                    heroPerson->getHairForNumber(wrapped(hairNum + step, heroPerson->hairDesc.size())))
                want(item->Sprite());
            break;
        case ClothesMode:
            if (!clothesNums.empty())
                want(heroPerson->getClothesSpriteForNumber(
                    clothesNums[wrapped(clothesIterator + step, clothesNums.size())]));
            break;
        default:
            if (const int32_t at = wrappedAccessory(accessIterator + step, accessNums.size()); at >= 0)
                want(heroPerson->getAccessoriesSpriteForNumber(accessNums[at]));
            break;
        }
    }
}

void SkinEditor::updateBody() {
    bodyNum = wrapped(bodyNum, heroPerson->bodies.size());
    if (character_HERO) character_HERO->bodyNum = bodyNum;
    if (body) body->sprite = heroPerson->bodies.empty() ? nullptr : heroPerson->bodies[bodyNum];
    currentDesc = nullptr;
    updateUIwithprice(0);
}

void SkinEditor::updateHair() {
    hairNum = wrapped(hairNum, heroPerson->hairDesc.size());
    const SpritedDecription* item = heroPerson->getHairForNumber(hairNum);
    if (character_HERO) character_HERO->hairNum = hairNum;
    if (hair) hair->sprite = item ? item->Sprite() : nullptr;
    udapteBuyButtonWith(item, ContentType::HairType);
}

void SkinEditor::showClothesLayer() {
    if (character_HERO) character_HERO->clothesNum = clothesNum;
    if (clothes)
        clothes->sprite = clothesNum < 0 ? nullptr : heroPerson->getClothesSpriteForNumber(clothesNum);
}

void SkinEditor::updateClothes() {
    clothesIterator = wrapped(clothesIterator, clothesNums.size());
    if (!clothesNums.empty()) clothesNum = clothesNums[clothesIterator];
    showClothesLayer();
    udapteBuyButtonWith(heroPerson->getClothesForNumber(clothesNum), ContentType::ClothesType);
}

void SkinEditor::showAccessoryLayer() {
    if (character_HERO) character_HERO->acessNum = acessNum;
    if (acessories) acessories->sprite = heroPerson->getAccessoriesSpriteForNumber(acessNum);
}

void SkinEditor::updateAccessory() {
    accessIterator = wrappedAccessory(accessIterator, accessNums.size());
    acessNum = accessIterator == -1 ? -1 : accessNums[accessIterator];
    showAccessoryLayer();
    udapteBuyButtonWith(heroPerson->getAccessoriesForNumber(acessNum), ContentType::AccessType);
}

bool SkinEditor::isNeedPayFor(const SpritedDecription* item, ContentType kind) const {
    const SocialManager* manager = MyGameManager::account();
    return item && item->Intfield() > 0 && manager && manager->currentContent() &&
           manager->isNeedPayFor(item->Id(), kind);
}

void SkinEditor::udapteBuyButtonWith(const SpritedDecription* item, ContentType kind) {
    currentDesc = item;
    currentContentType = kind;
    updateUIwithprice(isNeedPayFor(item, kind) ? item->Intfield() : 0);
}

void SkinEditor::updateUIwithprice(int32_t price) {
    shownPrice_ = std::max(price, 0);
    TweenSystem& tweens = engine().tweens();
    if (price <= 0) {
        if (diamondShowedd) {
            diamondShowedd = false;
            tweens.pauseById("money_show");
            tweens.restartById("money_hide");
        }
        if (aplyBtn) aplyBtn->setActive(true);
        if (buyButton) buyButton->setActive(false);
        return;
    }
    if (!diamondShowedd) {
        diamondShowedd = true;
        if (coinInfo) coinInfo->setActive(true);
        tweens.pauseById("money_hide");
        tweens.restartById("money_show");
    }
    if (aplyBtn) aplyBtn->setActive(false);
    if (buyButton) buyButton->setActive(true);
    if (priceOfItem) priceOfItem->setText(std::to_string(price));
}

void SkinEditor::buyTaped() {
    SocialManager* manager = MyGameManager::account();
    if (!manager || !currentDesc || shownPrice_ <= 0) return;
    const int32_t price = shownPrice_;
    if (manager->coinsCount() < price) {
        MyGameManager::instance->notEnoughCrystals();
        return;
    }
    MyGameManager::instance->showOrHideSimpleLoader(true);
    manager->ulockContent(MyGameManager::instance->novelState().currentNovelId(), currentDesc->Id(),
                          std::to_string(price), currentContentType,
                          guarded(lifetime(), [this, price](ServerAnswer) {
                              SocialManager* paying = MyGameManager::account();
                              if (paying) paying->setCoinsCount(paying->coinsCount() - price);
                              if (MyGameManager::instance)
                                  MyGameManager::instance->showOrHideSimpleLoader(false);
                              updateCurrentEditMode();
                          }));
}

void SkinEditor::completeTAped() {
    engine().tweens().restartById("ed_hide");
    showLookUpDialog();
}

void SkinEditor::topButtonTaped(bool leftButton) {
    if (MyGameManager::instance) MyGameManager::instance->topMenuButtonTaped(leftButton ? 1 : 0);
}

void SkinEditor::askQuestion(const DialogueCaseInfo& question, std::vector<DialogueCaseVariant> answers,
                             DialogueEmotion emotion, std::function<void(int)> answered) {
    if (!textDisplay) return;
    Localization& localization = Localization::instance();
    textDisplay->nextBubleType = BubleType::Talk;
    textDisplay->nextDisplayString = localization.getText(question.textInfo);
    textDisplay->nextDisplayPersonaName = heroPerson->personName();
    textDisplay->showTextFrom(Direction::Left);
    if (LeftChar) LeftChar->UpdateCharacterWithEmotion(emotion);
    textDisplay->needPoly = true;
    textDisplay->showVariants(answers, true, std::move(answered));
}

void SkinEditor::hideQuestion() {
    if (!textDisplay) return;
    textDisplay->needShow = false;
    textDisplay->unshowTextView();
}

void SkinEditor::backToEditing() {
    if (LeftChar) LeftChar->UpdateCharacterWithEmotion(DialogueEmotion::Default);
    TweenSystem& tweens = engine().tweens();
    tweens.restartById("ed_show");
    // The choice list sends its own price chip away under the same name as the badge's: bring the
    // badge back when the item on show still has a price.
    if (diamondShowedd) {
        tweens.pauseById("money_hide");
        if (coinInfo) coinInfo->setActive(true);
        tweens.restartById("money_show");
    }
}

void SkinEditor::showLookUpDialog() {
    if (dialGraph.caseNodes.empty()) {
        Log::error("SkinEditor: the editor's dialogue has no questions");
        chekPaingContentAndGo();
        return;
    }
    const DialogueCaseInfo& question = dialGraph.caseNodes[0];
    askQuestion(question, question.caseVariants, DialogueEmotion::Happy,
                guarded(lifetime(), [this](int answer) {
                    hideQuestion();
                    if (answer == 1) {
                        backToEditing();
                        return;
                    }
                    chekPaingContentAndGo();
                }));
}

void SkinEditor::chekPaingContentAndGo() {
    if (!clothesNums.empty()) clothesNum = clothesNums[wrapped(clothesIterator, clothesNums.size())];
    const SpritedDecription* clothesItem = heroPerson->getClothesForNumber(clothesNum);
    const SpritedDecription* accessoryItem = heroPerson->getAccessoriesForNumber(acessNum);
    const SpritedDecription* hairItem = heroPerson->getHairForNumber(hairNum);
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
    if (dialGraph.caseNodes.size() < 2) {
        Log::error("SkinEditor: the editor's dialogue has no paying question");
        backToEditing();
        return;
    }
    const DialogueCaseInfo& question = dialGraph.caseNodes[1];
    std::vector<DialogueCaseVariant> answers = question.caseVariants;
    if (answers.size() > 2) answers[2].price = total;
    askQuestion(
        question, std::move(answers), DialogueEmotion::Thinked, guarded(lifetime(), [=, this](int answer) {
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
            std::vector<ProtoContentOrder> orders;
            if (accessoryMarked)
                orders.emplace_back(accessoryItem->Id(), std::to_string(accessoryItem->Intfield()),
                                    ContentType::AccessType);
            if (clothesMarked)
                orders.emplace_back(clothesItem->Id(), std::to_string(clothesItem->Intfield()),
                                    ContentType::ClothesType);
            if (hairMarked)
                orders.emplace_back(hairItem->Id(), std::to_string(hairItem->Intfield()),
                                    ContentType::HairType);
            SocialManager* manager = MyGameManager::account();
            if (!manager) return;
            if (manager->coinsCount() < total) {
                MyGameManager::instance->notEnoughCrystals();
                return;
            }
            manager->setCoinsCount(manager->coinsCount() - total);
            manager->ulockMultiContent(MyGameManager::instance->novelState().currentNovelId(), orders,
                                       guarded(lifetime(), [this](ServerAnswer) { completeEditor(); }));
        }));
}

void SkinEditor::takeFreeItems(bool clothesMarked, bool accessoryMarked, bool hairMarked) {
    if (accessoryMarked) {
        acessNum = -1;
        accessIterator = -1;
        showAccessoryLayer();
    }
    if (clothesMarked) {
        for (size_t i = 0; i < clothesNums.size(); ++i) {
            if (isNeedPayFor(heroPerson->getClothesForNumber(clothesNums[i]), ContentType::ClothesType))
                continue;
            clothesIterator = static_cast<int32_t>(i);
            clothesNum = clothesNums[i];
            showClothesLayer();
            break;
        }
    }
    if (hairMarked) {
        hairNum = 0;
        updateHair();
    }
    updateCurrentEditMode();
}

void SkinEditor::completeEditor() {
    MyGameManager* manager = MyGameManager::instance;
    EpisodeData* progress = EpisodeData::instance.get();
    // No analytics service on this platform: the event goes to the log.
    Log::info("event cloth_" + (progress ? progress->CurrentNovel() : std::string()) +
              " v=" + std::to_string(clothesNum));
    if (progress) {
        progress->setValueForKey("bodyNum", bodyNum);
        progress->setValueForKey("hairNum", hairNum);
        progress->setValueForKey("clothesNum", clothesNum);
        progress->setAccessoriesNum(acessNum);
        progress->saveToDisc(manager ? manager->novelState().currentNovelName() : progress->CurrentNovel());
    }
    if (!manager) return;
    manager->editorFlags.finished();
    manager->loadFirstScene();
}

} // namespace amorelle
