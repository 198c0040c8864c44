/*
 * Looks persons up by their position in the list, not by personId, and logs their names.
 */
#include "content/EpisodePersons.h"

#include "platform/Log.h"

namespace amorelle {

std::shared_ptr<Person> EpisodePersons::getPersonForId(int id) const {
    // front() needs a non-empty list, so this test comes first.
    if (people.empty()) return nullptr;
    if (id < 0 || static_cast<size_t>(id) >= people.size()) return people.front();
    return people[static_cast<size_t>(id)];
}

void EpisodePersons::printInfo() const {
    for (const auto& person : people) Log::info(person ? person->name : "null");
}

} // namespace amorelle
