#pragma once

#include "story/BaseNodeInfo.h"

#include <string>
#include <utility>

namespace amorelle {

// Common base of the nodes that read or write a story parameter named by key.
class DialogueKeyOutsInfoParent : public BaseNodeInfo {
public:
    DialogueKeyOutsInfoParent(std::string parameterKey, int32_t id)
        : BaseNodeInfo(id), key(std::move(parameterKey)) {}

    // The story parameter; for a choice also the name under which a paid choice is unlocked.
    std::string key = "def_key";
};

} // namespace amorelle
