/*
 * Looks up the heroine's clothes, hair and accessories by number. A miss differs by kind: a
 * clothes sprite and hair fall back to the first item, while an accessory gives null.
 */
#include "story/HeroPerson.h"

#include "platform/Log.h"

#include <algorithm>
#include <typeinfo>

namespace amorelle {
namespace {

// Compares text, so 7 matches the id "7" but not "07". The pointer leads into the vector and is
// valid only until the vector changes.
const SpritedDecription* findByNumber(const std::vector<SpritedDecription>& items, int number) {
    const std::string id = std::to_string(number);
    auto found = std::find_if(items.begin(), items.end(),
                              [&](const SpritedDecription& item) { return item.Id() == id; });
    return found == items.end() ? nullptr : &*found;
}

} // namespace

const SpritedDecription* HeroPerson::getClothesForNumber(int number) const {
    return findByNumber(clothesDesc, number);
}

std::shared_ptr<Sprite> HeroPerson::getClothesSpriteForNumber(int number) const {
    if (clothesDesc.empty()) {
        Log::error("ДОБАВЬТЕ ОДЕЖДУ ГГ");
        return nullptr;
    }
    if (const SpritedDecription* item = findByNumber(clothesDesc, number)) return item->Sprite();
    Log::warning("ПРОВЕРЬТЕ ОДЕЖДУ ГГ");
    Log::error("HeroPerson_75 Hero Clothes is NULL for number=" + std::to_string(number));
    // An unknown number still dresses her, in the first clothes of the list.
    return clothesDesc.front().Sprite();
}

const SpritedDecription* HeroPerson::getHairForNumber(int number) const {
    if (hairDesc.empty()) return nullptr;
    // The sign is tested first, as a negative number cast to size_t would be huge.
    if (number < 0 || static_cast<size_t>(number) >= hairDesc.size()) return &hairDesc.front();
    return &hairDesc[static_cast<size_t>(number)];
}

const SpritedDecription* HeroPerson::getAccessoriesForNumber(int number) const {
    if (number < 0) return nullptr;
    return findByNumber(accessDesc, number);
}

std::shared_ptr<Sprite> HeroPerson::getAccessoriesSpriteForNumber(int number) const {
    const SpritedDecription* item = getAccessoriesForNumber(number);
    return item ? item->Sprite() : nullptr;
}

bool isHeroPersonRecord(const Person& person) {
    // The exact type counts here; dynamic_cast would also accept a class derived from HeroPerson.
    return typeid(person) == typeid(HeroPerson);
}

} // namespace amorelle
