#pragma once

#include <string_view>

namespace amorelle {

class DataKeeper;

// Merges the episode counters the server keeps ("3:4,7:2", or "{'3':4,'7':2}") into the local ones:
// each listed novel's "_LastEpisodeIndex" counter is raised to the server's number (never lowered)
// and saved, and its progress record is replaced by a fresh one that starts at the start node.
// A piece without ":", with an identifier that is not a catalogue number, or with a number that is
// not a positive decimal is logged and skipped.
void FillSaveDataFromJsonString(DataKeeper& dataKeeper, std::string_view saveText);

} // namespace amorelle
