#pragma once

#include "story/Person.h"
#include "story/SpritedDecription.h"

#include <string>
#include <vector>

namespace amorelle {

// The heroine: a person whose look the player chooses. Her faces come six per body variant.
class HeroPerson : public Person {
public:
    using Person::Person;

    // Clothes and accessories are found by their number written in decimal as the id, hair by position.
    const SpritedDecription* getClothesForNumber(int number) const;
    std::shared_ptr<Sprite> getClothesSpriteForNumber(int number) const;
    const SpritedDecription* getHairForNumber(int number) const;
    const SpritedDecription* getAccessoriesForNumber(int number) const;
    std::shared_ptr<Sprite> getAccessoriesSpriteForNumber(int number) const;

    std::vector<std::shared_ptr<Sprite>> bodies;
    std::vector<SpritedDecription> clothesDesc;
    std::vector<SpritedDecription> accessDesc;
    std::vector<SpritedDecription> hairDesc;
    std::vector<std::string> blockedClothes;
};

// The heroine's presenter and the resource manager take a person as the heroine only when its record is
// exactly a heroine record.
bool isHeroPersonRecord(const Person& person);

} // namespace amorelle
