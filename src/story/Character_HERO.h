#pragma once

#include "story/HeroPerson.h"
#include "story/CharacterControl.h"
#include "story/StoryServices.h"

#include <memory>

namespace amorelle {

// The heroine's presenter: her figure is the chosen body, with hair, clothes and accessory layers over
// it, and her faces come six per body variant.
class Character_HERO : public CharacterControl {
public:
    // At scene start, put the saved look on when the heroine is already known.
    bool clothesAutoUpdate = true;
    std::shared_ptr<HeroPerson> myHero;
    // Set in the scene.
    SpriteRenderer* hairSpriteRender = nullptr;
    SpriteRenderer* clothSpriteRender = nullptr;
    SpriteRenderer* accessSpriteRender = nullptr;
    // Set in the scene: where her look is kept; without one she wears her first look and a change of
    // clothes is not remembered.
    StoryProgress* progress = nullptr;

    // The appearance editor sets it while the player browses.
    int bodyNum = 0;
    int hairNum = 0;
    int clothesNum = 0;
    // -1: no accessory.
    int acessNum = -1;

    void chekPosioinAndStart() override;
    using CharacterControl::UpdateCharacterWithPerson;
    void UpdateCharacterWithPerson(std::shared_ptr<Person> person, bool needUpdateSkin) override;
    int getSpriteIndexForEmotion(DialogueEmotion emotion) const override;

    // Reads the look from the novel's progress record, or puts on the first look when there is none.
    void updateSkinFromSave();
    // The story's clothes change: shown at once and kept in the progress record.
    void changeClothes(int number);

private:
    void showLook();
};

} // namespace amorelle
