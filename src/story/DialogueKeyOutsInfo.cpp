#include "story/DialogueKeyOutsInfo.h"

namespace amorelle {

int32_t DialogueKeyOutsInfo::getOutNodeForKey(int32_t keyInt) const {
    if (!isKeyable) return BaseNodeInfo::getOutNodeForKey(keyInt);
    // Every matching condition overwrites the choice, so the last one that holds wins; a value that
    // meets none takes out 0.
    int32_t index = 0;
    for (size_t i = 0; i < outNodesKeys.size(); ++i)
        if (outNodesKeys[i].holds(keyInt)) index = static_cast<int32_t>(i);
    // A condition without an out of its own falls back to the last out, as a key past the end does.
    return BaseNodeInfo::getOutNodeForKey(index);
}

} // namespace amorelle
