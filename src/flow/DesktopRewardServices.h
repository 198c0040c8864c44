#pragma once

#include "flow/HouseAdController.h"
#include "platform/Component.h"
#include "server/FileLocalNotifications.h"
#include "server/HouseAdNetwork.h"

#include <functional>
#include <memory>

namespace amorelle {

// The desktop game's advertisement network and local notifications, handed to the game manager's
// account manager when the game starts: house advertisements from our game server, notifications
// kept in a file and shown at this start when their time has passed. The account manager's report
// form and the game's sound switch are wired here too. They serve the browser as well, where the
// browser's own notifications go beside the file's.
class DesktopRewardServices : public Component {
public:
    // The device's own notifications, made around the file's, which they pass every change on to; none
    // where the file is all there is.
    using DeviceNotifications =
        std::function<std::unique_ptr<LocalNotifications>(FileLocalNotifications& kept)>;
    DeviceNotifications deviceNotifications;
    // The installation's advertisement units, which the house advertisements are shown for.
    AdUnits adUnits;

    FileLocalNotifications* notifications() const { return notifications_.get(); }

protected:
    void start() override;

private:
    HouseAdScreen screen_;
    std::unique_ptr<HouseAdNetwork> network_;
    std::unique_ptr<FileLocalNotifications> notifications_;
    std::unique_ptr<LocalNotifications> deviceNotifications_;
};

} // namespace amorelle
