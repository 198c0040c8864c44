#pragma once

#include "story/BaseNodeInfo.h"
#include "story/DialogueReplica.h"

#include <vector>

namespace amorelle {

// A run of lines of one person, shown one per tap; it always goes on with out 0.
class DialogueInfo : public BaseNodeInfo {
public:
    DialogueInfo(int32_t person, int32_t id) : BaseNodeInfo(id), personId(person), replicas(1) {}

    NodeKind kind() const override { return NodeKind::Line; }

    // Below 0 the narrator, 0 the heroine thinking, 1 the heroine speaking, 2 and above another person.
    int32_t personId = 0;
    std::vector<DialogueReplica> replicas;
};

} // namespace amorelle
