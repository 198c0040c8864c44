#pragma once

#include "platform/NetworkReachability.h"

namespace amorelle {

// The browser's own word on the network (navigator.onLine): a page opens no raw connections, so the
// server cannot be probed; a request that finds it gone fails, and the game says so then.
class BrowserReachability final : public NetworkReachability {
public:
    bool isReachable() const override;
};

} // namespace amorelle
