#pragma once

#include "persistence/IntSaveData.h"

#include <map>
#include <string>
#include <string_view>

namespace amorelle {

// Integer records by group and identifier (the episode counters of each novel), each read from disc
// the first time it is asked for and kept for the rest of the run. It never writes: callers change a
// record and save it themselves.
class DataKeeper {
public:
    // The record in file dataIdent + dataGroup (n1 and "_LastEpisodeIndex" give n1_LastEpisodeIndex);
    // the same object on every call.
    IntSaveData& getData(std::string_view dataIdent, std::string_view dataGroup);

    // Map nodes never move, so the references handed out stay valid while the keeper lives.
    std::map<std::string, std::map<std::string, IntSaveData, std::less<>>, std::less<>> cacheData;

private:
    IntSaveData& addRecordToGroup(std::string_view dataIdent, std::string_view dataGroup);
};

} // namespace amorelle
