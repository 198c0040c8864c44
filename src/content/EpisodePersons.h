#pragma once

#include "story/Person.h"

#include <memory>
#include <vector>

namespace amorelle {

// A plain list of persons; playback finds persons through the resource manager's map instead.
class EpisodePersons {
public:
    // The entry at position id, or the first one for an id outside the list; none when it is empty.
    std::shared_ptr<Person> getPersonForId(int id) const;
    void printInfo() const;

    std::vector<std::shared_ptr<Person>> people;
};

} // namespace amorelle
