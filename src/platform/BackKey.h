#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

#include <cstdint>
#include <vector>

namespace amorelle {

// Makes the button on its object the one that Esc (a phone's back gesture) presses. Of all back
// keys taking part, the one that came on last wins: an overlay, a panel or an alert shown over a
// scene closes first, and only one thing goes back per key press.
class BackKey : public Component {
public:
    // The back key Esc would press now, if any.
    static BackKey* current();
    ~BackKey() override;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    void back();

    Signal<>::ScopedConnection connection_;
    static std::vector<BackKey*>& live();
    static std::uint64_t servedFrame_;
};

} // namespace amorelle
