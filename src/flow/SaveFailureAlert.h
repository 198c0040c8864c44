#pragma once

#include "platform/Component.h"

namespace amorelle {

// Tells the player once a run, in the interface language, that progress is not being kept because the
// data folder cannot be written. Saves fail on the writer's thread and at any moment; this waits on the
// frame for the failure and for any other alert to be closed, so that neither hides the other.
class SaveFailureAlert : public Component {
public:
    static constexpr const char* textKey = "save_err";

protected:
    void update(float deltaSeconds) override;

private:
    bool told_ = false;
};

} // namespace amorelle
