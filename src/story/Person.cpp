/*
 * Looks up a character's name in the language selected at the moment of the call, and a face by
 * bounds-checked index.
 */
#include "story/Person.h"

#include "platform/Localization.h"

namespace amorelle {

const std::string& Person::personName() const {
    return personNameFor(Localization::instance().selectedIndex());
}

std::shared_ptr<Sprite> Person::getSpriteForIndex(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= emotions.size()) return nullptr;
    return emotions[static_cast<size_t>(index)];
}

} // namespace amorelle
