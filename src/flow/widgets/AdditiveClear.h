#pragma once

#include "platform/Component.h"
#include "platform/Signal.h"

#include <vector>

namespace amorelle {

class GameObject;

// Hides parts of a scene while any overlay is open, and shows them again when the last one closes.
class AdditiveClear : public Component {
public:
    // Set in the scene.
    std::vector<GameObject*> GOForHide;

protected:
    void start() override;
    void onDestroy() override { statusChanged_ = {}; }

private:
    void additStatusChanged();
    Signal<>::ScopedConnection statusChanged_;
};

} // namespace amorelle
