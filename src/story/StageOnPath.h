#pragma once

#include "story/DialogueGraph.h"

#include <cstdint>
#include <optional>
#include <string>

namespace amorelle {

// What the stage shows when the story arrives at a node: the last background and its pan, the music
// and the clothes set by the actions on the way there.
struct StageOnPath {
    std::string background;
    float pan = 0;
    std::string music;
    std::optional<int32_t> clothes;
};

// The stage left by the actions on the shortest path from the start node to the node (the node's own
// action not included), or none when no path from the start reaches it.
std::optional<StageOnPath> stageOnPathTo(DialogueGraph& graph, int32_t node);

// The background the stage shows at the first line or choice of a story that starts at the node (the
// start node for a negative one or one not in the graph) over `shown`: the actions on the way there are
// followed along their one way on, up to the first branch or the first action that lifts the black. Known as
// soon as the graph is read, so its picture can be on its way while the rest of the episode loads.
std::string backgroundAtFirstLine(DialogueGraph& graph, int32_t node, std::string shown);

} // namespace amorelle
