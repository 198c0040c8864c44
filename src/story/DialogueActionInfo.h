/*
 * Adds an action type and one string to a graph node; a new one is GO_TO with an empty string.
 */
#pragma once

#include "story/ActionTypes.h"
#include "story/BaseNodeInfo.h"

#include <cstdint>
#include <string>

namespace amorelle {

class DialogueActionInfo : public BaseNodeInfo {
public:
    explicit DialogueActionInfo(int32_t id) : BaseNodeInfo(id) {}

    NodeKind kind() const override { return NodeKind::Action; }

    ActionType actionType = ActionType::GO_TO;
    std::string StringParametr;
};

} // namespace amorelle
