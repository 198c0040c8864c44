/*
 * Walks a story graph by node id, from a start or resume node along the outs the player's choices
 * select. The nodes sit in four lists, one per kind, and an index maps an id to a kind and a
 * position; findNode builds that index on first use. restartGraph sets currentNodeIndex and
 * getNextNode moves it, both checking ids through findNode. brokenOut_ marks a walk that stopped
 * at a missing node, as opposed to a planned end.
 */
#include "story/DialogueGraph.h"

#include "platform/Log.h"

#include <algorithm>
#include <string>

namespace amorelle {
namespace {

std::string describe(const BaseNodeInfo& node) {
    return std::string(nodeKindName(node.kind())) + " node " + std::to_string(node.nodeId);
}

} // namespace

DialogueGraph::Index DialogueGraph::indexNodes(
    const std::function<void(const BaseNodeInfo&, const BaseNodeInfo&)>& onRepeatedId) const {
    Index index;
    index.reserve(dialogNodes.size() + caseNodes.size() + conditionNodes.size() + actionNodes.size());
    auto add = [&](const auto& nodes, NodeKind kind) {
        for (uint32_t i = 0; i < nodes.size(); ++i) {
            // An existing entry is left alone, so the first node added under an id wins: if a line
            // and an action both have id 7, looking up 7 finds the line. Positions are stored, not
            // pointers, so a list that reallocates leaves nothing dangling.
            const auto [where, added] = index.try_emplace(nodes[i].nodeId, NodeRef{kind, i});
            if (!added) onRepeatedId(nodeAt(where->second), nodes[i]);
        }
    };
    add(dialogNodes, NodeKind::Line);
    add(caseNodes, NodeKind::Choice);
    add(conditionNodes, NodeKind::Branch);
    add(actionNodes, NodeKind::Action);
    return index;
}

// There is no range check here; findNode compares the position with the list's size before it
// calls this.
const BaseNodeInfo& DialogueGraph::nodeAt(NodeRef ref) const {
    switch (ref.kind) {
    case NodeKind::Line:
        return dialogNodes[ref.index];
    case NodeKind::Choice:
        return caseNodes[ref.index];
    case NodeKind::Branch:
        return conditionNodes[ref.index];
    case NodeKind::Action:
        break;
    }
    return actionNodes[ref.index];
}

// Replaces the whole index. findNode builds one only when there is none, so a node added later is
// not found until this runs again.
void DialogueGraph::createDictiomary() {
    myDictionary = indexNodes([](const BaseNodeInfo& kept, const BaseNodeInfo& dropped) {
        Log::error("dialogue graph: " + describe(dropped) + " repeats the id of " + describe(kept) +
                   "; the " + nodeKindName(kept.kind()) + " node is kept");
    });
}

const BaseNodeInfo* DialogueGraph::findNode(int32_t id) {
    if (!myDictionary) createDictiomary();
    const auto found = myDictionary->find(id);
    if (found == myDictionary->end()) return nullptr;
    // A list that shrank after indexing no longer holds the node.
    const NodeRef ref = found->second;
    const size_t size = ref.kind == NodeKind::Line     ? dialogNodes.size()
                        : ref.kind == NodeKind::Choice ? caseNodes.size()
                        : ref.kind == NodeKind::Branch ? conditionNodes.size()
                                                       : actionNodes.size();
    // The pointer leads into the list itself and holds only until that list is changed.
    return ref.index < size ? &nodeAt(ref) : nullptr;
}

void DialogueGraph::restartGraph() {
    restartGraph(0);
}

int32_t DialogueGraph::playableStart() {
    if (findNode(startIndex)) return startIndex;
    // In an empty graph the missing id is returned as it is, and getCurrentNode then reports it.
    if (!myDictionary || myDictionary->empty()) return startIndex;
    int32_t lowest = myDictionary->begin()->first;
    // The whole map is searched so that the fallback does not depend on its iteration order: ids
    // 9, 3 and 6 give 3.
    for (const auto& [id, ref] : *myDictionary) lowest = std::min(lowest, id);
    Log::error("dialogue graph: the start node " + std::to_string(startIndex) +
               " does not exist; starting at node " + std::to_string(lowest));
    return lowest;
}

void DialogueGraph::restartGraph(int32_t index) {
    brokenOut_ = false;
    // A negative index asks for the normal start, so it brings no warning about a lost resume
    // node.
    if (index < 0) {
        currentNodeIndex = playableStart();
        return;
    }
    if (!findNode(index)) {
        currentNodeIndex = playableStart();
        Log::warning("dialogue graph: resume node " + std::to_string(index) +
                     " no longer exists; starting at node " + std::to_string(currentNodeIndex));
        return;
    }
    currentNodeIndex = index;
}

const BaseNodeInfo* DialogueGraph::getCurrentNode() {
    const BaseNodeInfo* node = findNode(currentNodeIndex);
    if (!node)
        Log::error("dialogue graph: the current node " + std::to_string(currentNodeIndex) +
                   " does not exist");
    return node;
}

bool DialogueGraph::leadsToNode(const BaseNodeInfo& node, int32_t variant) {
    const int32_t out = node.getOutNodeForKey(variant);
    // An out below 0 is a planned end and counts as good. The current position does not move, so
    // an option can be tested before it is taken.
    return out < 0 || findNode(out) != nullptr;
}

const BaseNodeInfo* DialogueGraph::getNextNode(int32_t variant) {
    brokenOut_ = false;
    const BaseNodeInfo* current = getCurrentNode();
    // With no outs the position stays on this node, while an out below 0 is stored as the new
    // position before null is returned.
    if (!current || current->outNodesids.empty()) return nullptr;
    currentNodeIndex = current->getOutNodeForKey(variant);
    if (currentNodeIndex < 0) return nullptr;
    const BaseNodeInfo* next = findNode(currentNodeIndex);
    if (!next) {
        Log::error("dialogue graph: " + describe(*current) + " leads to node " +
                   std::to_string(currentNodeIndex) + ", which does not exist; the story stops here");
        // The missing id is not kept as the position; -1 stands for an ended story, as a negative
        // out does.
        currentNodeIndex = -1;
        brokenOut_ = true;
    }
    return next;
}

} // namespace amorelle
