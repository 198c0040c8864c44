#pragma once

#include "platform/Signal.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace amorelle {

// A user of a social network and the access token the network issued to the game for them; the
// server asks the network about the token before it binds or restores an account.
struct SocialIdentity {
    std::string userId;
    std::string accessToken;
    // The e-mail address the network reported with the token, when the player let it; else empty.
    std::string email;
};

// The VK log-in service of the device.
class VkLoginService {
public:
    virtual ~VkLoginService() = default;
    virtual bool isLoggedIn() const = 0;
    // The user and token of the current access token; empty when nobody is logged in.
    virtual SocialIdentity currentToken() const = 0;
    virtual void setForceWebAuthorisation(bool force) = 0;
    // Ends with LoggedIn, or with LoginFailed when no user could be logged in.
    virtual void startLogin() = 0;

    Signal<> LoggedIn;
    Signal<> LoginFailed;
};

struct FacebookLoginResult {
    std::string error;
    bool cancelled = false;
    std::string rawResult;
    std::optional<std::map<std::string, std::string>> resultDictionary;
};

// The Facebook log-in service of the device.
class FacebookLoginService {
public:
    using Handler = std::function<void(std::optional<FacebookLoginResult>)>;

    virtual ~FacebookLoginService() = default;
    virtual bool isLoggedIn() const = 0;
    virtual SocialIdentity currentUser() const = 0;
    // The handler runs once, later, on the main thread.
    virtual void logInWithReadPermissions(std::vector<std::string> permissions, Handler handler) = 0;
};

// The desktop stand-ins. A desktop has neither network's app, so both are switched off and every
// log-in fails, unless an identity is configured (a closed test server that knows its token):
// then a log-in logs that identity in.
class DesktopVkLogin final : public VkLoginService {
public:
    explicit DesktopVkLogin(std::optional<SocialIdentity> configured = std::nullopt)
        : configured_(std::move(configured)) {}
    bool isLoggedIn() const override { return loggedIn_; }
    SocialIdentity currentToken() const override { return loggedIn_ ? *configured_ : SocialIdentity{}; }
    void setForceWebAuthorisation(bool) override {}
    void startLogin() override;

private:
    std::optional<SocialIdentity> configured_;
    bool loggedIn_ = false;
};

class DesktopFacebookLogin final : public FacebookLoginService {
public:
    explicit DesktopFacebookLogin(std::optional<SocialIdentity> configured = std::nullopt)
        : configured_(std::move(configured)) {}
    bool isLoggedIn() const override { return loggedIn_; }
    SocialIdentity currentUser() const override { return loggedIn_ ? *configured_ : SocialIdentity{}; }
    void logInWithReadPermissions(std::vector<std::string> permissions, Handler handler) override;

private:
    std::optional<SocialIdentity> configured_;
    bool loggedIn_ = false;
};

} // namespace amorelle
