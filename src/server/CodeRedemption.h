#pragma once

#include "platform/Lifetime.h"
#include "server/RequestManager.h"

#include <functional>
#include <string>

namespace amorelle {

class AlertPresenter;
class BusyOverlay;
class SocialManager;

// The codes used on this device, kept in the record "acRed" as one text.
class UsedCodes {
public:
    static constexpr const char* recordName = "acRed";
    static std::string getRedem();
    static void addRedem(const std::string& code);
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
