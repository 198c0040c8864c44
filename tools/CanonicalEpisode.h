#pragma once

#include "platform/TextTable.h"
#include "story/DialogueGraph.h"

#include <string>

namespace amorelle::tool {

// The one form in which an episode's graph ships, whatever it was written in: nodes by id in each list,
// only the fields that change what the game does, enumerations by name. A graph written as JSON and the
// same graph written as a story script ship the same bytes.
std::string canonicalGraphJson(const DialogueGraph& graph);

// The one form in which a text table ships: one line per key in byte order of the keys, every line with
// as many cells as the widest, not counting empty cells at the ends of lines.
std::string canonicalTextTable(const TextTable& table);

} // namespace amorelle::tool
