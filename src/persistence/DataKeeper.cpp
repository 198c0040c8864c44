/*
 * Hands out integer records from a cache keyed by group and then identifier, loading each through
 * EpisodeData when it is first requested.
 */
#include "persistence/DataKeeper.h"

#include "persistence/EpisodeData.h"

namespace amorelle {

IntSaveData& DataKeeper::getData(std::string_view dataIdent, std::string_view dataGroup) {
    if (const auto group = cacheData.find(dataGroup); group != cacheData.end())
        if (const auto record = group->second.find(dataIdent); record != group->second.end())
            return record->second;
    return addRecordToGroup(dataIdent, dataGroup);
}

IntSaveData& DataKeeper::addRecordToGroup(std::string_view dataIdent, std::string_view dataGroup) {
    auto& group = cacheData.try_emplace(std::string(dataGroup)).first->second;
    const std::string fileName = std::string(dataIdent) + std::string(dataGroup);
    // This would overwrite a cached record and lose its unsaved changes, so getData comes here
    // only after a failed lookup.
    return group.insert_or_assign(std::string(dataIdent), EpisodeData::loadIntData(fileName)).first->second;
}

} // namespace amorelle
