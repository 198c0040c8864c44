#include "story/Character_HERO.h"

#include "persistence/EpisodeData.h"
#include "platform/SpriteRenderer.h"

#include <typeinfo>

namespace amorelle {
namespace {

// A number the list has no entry for (the editor never writes negative ones) falls back to the first.
int withinOrFirst(int number, size_t count) {
    return number < 0 || static_cast<size_t>(number) >= count ? 0 : number;
}

} // namespace

void Character_HERO::chekPosioinAndStart() {
    CharacterControl::chekPosioinAndStart();
    if (clothesAutoUpdate && myHero) UpdateCharacterWithPerson(myHero);
}

void Character_HERO::UpdateCharacterWithPerson(std::shared_ptr<Person> person, bool needUpdateSkin) {
    CharacterControl::UpdateCharacterWithPerson(person, needUpdateSkin);
    // Only the heroine record itself carries a look; anything derived from it is not her.
    const Person* record = person.get();
    if (record && typeid(*record) == typeid(HeroPerson)) {
        myHero = std::static_pointer_cast<HeroPerson>(person);
        if (needUpdateSkin) updateSkinFromSave();
    }
}

int Character_HERO::getSpriteIndexForEmotion(DialogueEmotion emotion) const {
    return CharacterControl::getSpriteIndexForEmotion(emotion) + 6 * bodyNum;
}

void Character_HERO::updateSkinFromSave() {
    if (!myHero) return;
    if (EpisodeData* record = progress ? progress->record() : nullptr) {
        bodyNum = record->getValueForKey("bodyNum");
        hairNum = record->getValueForKey("hairNum");
        clothesNum = record->getValueForKey("clothesNum");
        acessNum = record->getAccessoriesNum();
        clothesNum = withinOrFirst(clothesNum, myHero->clothesDesc.size());
        if (accessSpriteRender) accessSpriteRender->sprite = myHero->getAccessoriesSpriteForNumber(acessNum);
    } else {
        // The first look of a new heroine; the accessory layer stays as it is.
        bodyNum = hairNum = clothesNum = 1;
    }
    // A heroine drawn with fewer variants than that still shows her first ones.
    bodyNum = withinOrFirst(bodyNum, myHero->bodies.size());
    hairNum = withinOrFirst(hairNum, myHero->hairDesc.size());
    showLook();
}

void Character_HERO::showLook() {
    if (spriteRenderer)
        spriteRenderer->sprite =
            myHero->bodies.empty() ? nullptr : myHero->bodies[static_cast<size_t>(bodyNum)];
    if (hairSpriteRender)
        hairSpriteRender->sprite =
            myHero->hairDesc.empty() ? nullptr : myHero->hairDesc[static_cast<size_t>(hairNum)].Sprite();
    if (clothSpriteRender) clothSpriteRender->sprite = myHero->getClothesSpriteForNumber(clothesNum);
}

void Character_HERO::changeClothes(int number) {
    clothesNum = number;
    if (clothSpriteRender && myHero) clothSpriteRender->sprite = myHero->getClothesSpriteForNumber(number);
    if (EpisodeData* record = progress ? progress->record() : nullptr)
        record->setValueForKey("clothesNum", number);
}

} // namespace amorelle
