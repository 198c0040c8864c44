#pragma once

#include "server/wire/Result.h"
#include "story/DialogueGraph.h"

#include <filesystem>
#include <string_view>

// The JSON form of a dialogue graph, as authored in novels/ and shipped as episode content.
//
// One object with exactly the graph's fields; every list keeps its authored order:
//
//   startIndex      int, required          id of the node a fresh episode begins at
//   dialogNodes     array of line nodes    (each of the four lists may be left out: empty)
//   caseNodes       array of choice nodes
//   conditionNodes  array of branch nodes
//   actionNodes     array of action nodes
//
// Every node has "nodeId" (int, required) and "outNodesids" (array of int, required; an id below 0
// ends the episode). Then, by kind:
//
//   line    personId (int, required: <0 narrator, 0 heroine thinking, 1 heroine speaking, 2+ person),
//           replicas (array, required) of {replicaTex (string, required), emotion}
//   choice  key (string, required), textInfo (string), payVariants (bool), personId (int),
//           caseVariants (array, required) of {text (string, required), isPaid, isReaction,
//           isCondition (bool), price, reactParDelta (int), reactParName, condParName (string),
//           condition}
//   branch  key (string, required), isKeyable (bool), outNodesKeys (array of condition)
//   action  actionType (required), StringParametr (string)
//
//   condition  {key (int), cond}
//
// Enumerations are written as their number or their name: emotion Default, Happy, Sad, Surprised,
// Fear, Angry, Thinked; actionType the names of actionTypeTable (story/ActionTypes.h); cond equal,
// larger, less (any other number is kept and never holds).
// A field left out takes 0, false, "" or an empty list; integers are 32-bit. A field the graph does
// not have, a value of the wrong type or an unknown enumeration name is an error, so a typo never
// passes unnoticed. Faults in the graph's shape (repeated ids, outs naming no node) do not stop the
// load: the content tool's lint reports them and playback logs them where it meets them.

namespace amorelle {

// Reads a graph from JSON text; sourceName names the file in the error, which also says where the
// first problem is (a JSON path such as caseNodes[2].caseVariants[0].price).
Result<DialogueGraph> parseGraphJson(std::string_view text, std::string_view sourceName);

// Reads and parses a graph file.
Result<DialogueGraph> loadGraphJson(const std::filesystem::path& path);

} // namespace amorelle
