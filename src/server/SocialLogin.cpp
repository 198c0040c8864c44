/*
 * Logs in the configured identity at once, or reports a failure when there is none.
 */
#include "server/SocialLogin.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

namespace amorelle {

void DesktopVkLogin::startLogin() {
    if (!configured_) {
        Log::info("VK log-in is switched off on this device");
        LoginFailed.emit();
        return;
    }
    // Set before the signal, because a LoggedIn handler that calls currentToken() would otherwise
    // get an empty identity.
    loggedIn_ = true;
    LoggedIn.emit();
}

void DesktopFacebookLogin::logInWithReadPermissions(std::vector<std::string>, Handler handler) {
    FacebookLoginResult result;
    if (!configured_) {
        Log::info("Facebook log-in is switched off on this device");
        result.error = "switched off";
    } else {
        loggedIn_ = true;
        // SocialManager::FBLoginHandle reads the dictionary only when rawResult is not empty, so
        // both are filled.
        result.rawResult = nlohmann::json{{"user_id", configured_->userId}}.dump();
        result.resultDictionary = std::map<std::string, std::string>{{"user_id", configured_->userId}};
    }
    handler(std::move(result));
}

} // namespace amorelle
