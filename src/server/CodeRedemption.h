#pragma once

#include "platform/Lifetime.h"
#include "server/RequestManager.h"

#include <functional>
#include <string>

namespace amorelle {

class AlertPresenter;
class BusyOverlay;
class SocialManager;

// The codes already used on this device. The game manager keeps the list (the record "acRed"), so
// that it has one writer; a redemption without a list refuses nothing locally and remembers nothing.
struct UsedCodes {
    std::function<std::string()> getRedem;
    std::function<void(const std::string&)> addRedem;
};

// The rules of the code popup: a typed text is a redemption code (it holds "_"), another player's
// referral code, or the developer's progress edit (it holds the marker); the server's answer grants
// crystals and keys or names why not.
class CodeRedemption {
public:
    // The developer marker is an installation setting; this is its value out of the box.
    static constexpr const char* defaultDeveloperMarker = "~^~";

    CodeRedemption(SocialManager& social, AlertPresenter* alerts, BusyOverlay* busy,
                   std::string developerMarker = defaultDeveloperMarker);

    // Closes the code popup once an answer has been read.
    std::function<void()> closePopup;
    UsedCodes usedCodes;
    // The code being sent is a referral code.
    bool vassalMode = false;

    // The popup's OK with the typed text.
    void submit(const std::string& typed);
    void sendRedemtion(std::string code);
    void codeAnswered(const ServerAnswer& answer);

private:
    void errorAlert(const char* key);
    void progressEdit(const std::string& typed);

    SocialManager& social_;
    AlertPresenter* alerts_;
    BusyOverlay* busy_;
    std::string developerMarker_;
    Lifetime lifetime_;
};

} // namespace amorelle
