/*
 * Gathers listeners, leaving out nulls and repeats, and tells them in the order they were added.
 */
#include "storage/Database.h"

#include <algorithm>
#include <utility>

namespace amorelle::gameserver {

void GroupListeners::add(Database::GroupListener* listener) {
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void GroupListeners::tellAll() {
    // The list is emptied before the first call, so a second tellAll repeats nobody.
    for (Database::GroupListener* listener : std::exchange(listeners_, {})) listener->groupAnswered();
}

} // namespace amorelle::gameserver
