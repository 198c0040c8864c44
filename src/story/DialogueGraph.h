#pragma once

#include "story/DialogueActionInfo.h"
#include "story/DialogueCaseInfo.h"
#include "story/DialogueInfo.h"
#include "story/DialogueKeyOutsInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace amorelle {

// One episode's dialogue: the nodes of the four kinds and a cursor on the current node.
// The graph is content: playback reads the nodes and only ever moves the cursor.
class DialogueGraph {
public:
    int32_t startIndex = 0;
    std::vector<DialogueInfo> dialogNodes;
    std::vector<DialogueCaseInfo> caseNodes;
    std::vector<DialogueKeyOutsInfo> conditionNodes;
    std::vector<DialogueActionInfo> actionNodes;

    // Indexes every node by id, line nodes first, then choices, branches and actions. Of two nodes
    // with one id the first is kept and the clash is logged. Built once, on the first walk.
    void createDictiomary();

    // Cursor to node 0 (to startIndex, as below, in a graph without a node 0).
    void restartGraph();
    // Cursor to startIndex for a negative index, else to that node. A resume point that no longer
    // exists (the content changed under a saved game) starts the episode over instead. A start that
    // names no node gives way to the lowest node id, so a misnumbered start still plays.
    void restartGraph(int32_t index);

    // The node under the cursor, or null (logged) when the cursor names no node.
    const BaseNodeInfo* getCurrentNode();

    // Follows an out of the current node and returns the node reached, or null when the episode is
    // over: no outs (the cursor stays), an out below 0 (the cursor takes it), or an out that names no
    // node, which is logged and leaves the cursor at -1 with brokenOut() set: that is not an ending.
    const BaseNodeInfo* getNextNode() { return getNextNode(0); }
    const BaseNodeInfo* getNextNode(int32_t variant);
    // The last move followed an out that names no node.
    bool brokenOut() const { return brokenOut_; }
    // The node's out for this variant ends the episode or names a node, so following it goes on.
    bool leadsToNode(const BaseNodeInfo& node, int32_t variant);

    int32_t currentNodeIndex = 0;

    // The node with this id, or null.
    const BaseNodeInfo* findNode(int32_t id);

private:
    struct NodeRef {
        NodeKind kind;
        uint32_t index;
    };
    using Index = std::unordered_map<int32_t, NodeRef>;

    // The one place that decides which node an id names; reports each node it drops.
    Index indexNodes(
        const std::function<void(const BaseNodeInfo& kept, const BaseNodeInfo& dropped)>& onRepeatedId) const;
    const BaseNodeInfo& nodeAt(NodeRef ref) const;
    int32_t playableStart();

    // Positions in the lists rather than pointers, so a copied or appended-to graph never dangles.
    std::optional<Index> myDictionary;
    bool brokenOut_ = false;
};

} // namespace amorelle
