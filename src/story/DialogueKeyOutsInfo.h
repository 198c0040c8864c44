#pragma once

#include "story/Condition.h"
#include "story/DialogueKeyOutsInfoParent.h"

#include <string>
#include <vector>

namespace amorelle {

// A branch on a story parameter: the value is an out index itself, or is matched against one
// condition per out.
class DialogueKeyOutsInfo : public DialogueKeyOutsInfoParent {
public:
    DialogueKeyOutsInfo(std::string parameterKey, int32_t id)
        : DialogueKeyOutsInfoParent(std::move(parameterKey), id) {}

    NodeKind kind() const override { return NodeKind::Branch; }

    int32_t getOutNodeForKey(int32_t keyInt) const override;

    // Appends an equality condition on conditionKey.
    void addKey(int32_t conditionKey) { outNodesKeys.emplace_back(conditionKey); }

    bool isKeyable = false;
    // Condition i selects out i.
    std::vector<Condition> outNodesKeys;
};

} // namespace amorelle
