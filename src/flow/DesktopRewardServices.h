#pragma once

#include "flow/HouseAdController.h"
#include "platform/Component.h"
#include "server/FileLocalNotifications.h"
#include "server/HouseAdNetwork.h"

#include <memory>

namespace amorelle {

// The desktop game's advertisement network and local notifications, handed to the game manager's
// account manager when the game starts: house advertisements from our game server, notifications
// kept in a file and shown at this start when their time has passed. The account manager's report
// form and the game's sound switch are wired here too.
class DesktopRewardServices : public Component {
public:
    FileLocalNotifications* notifications() const { return notifications_.get(); }

protected:
    void start() override;

private:
    HouseAdScreen screen_;
    std::unique_ptr<HouseAdNetwork> network_;
    std::unique_ptr<FileLocalNotifications> notifications_;
};

} // namespace amorelle
