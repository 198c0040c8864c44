/*
 * Gives node kinds a printable name and turns a key into an out id by clamping it to the list.
 */
#include "story/BaseNodeInfo.h"

namespace amorelle {

const char* nodeKindName(NodeKind kind) {
    switch (kind) {
    case NodeKind::Line:
        return "line";
    case NodeKind::Choice:
        return "choice";
    case NodeKind::Branch:
        return "branch";
    case NodeKind::Action:
        return "action";
    }
    return "node";
}

// With outs {5, 8}, key 1 gives 8, key 7 also gives 8 and key -1 gives 5.
int32_t BaseNodeInfo::getOutNodeForKey(int32_t keyInt) const {
    if (outNodesids.empty()) return -1;
    if (keyInt < 0) return outNodesids.front();
    if (static_cast<size_t>(keyInt) < outNodesids.size()) return outNodesids[static_cast<size_t>(keyInt)];
    return outNodesids.back();
}

} // namespace amorelle
