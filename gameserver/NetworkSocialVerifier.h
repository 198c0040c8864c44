#pragma once

#include "SocialVerifier.h"

#include <string>

namespace amorelle::gameserver {

struct SocialCheckSettings {
    std::string vkServiceToken;   // the VK application's service token; empty: VK log-in refused
    std::string facebookAppToken; // "APP_ID|APP_SECRET"; empty: Facebook log-in refused
    std::string facebookAppId;    // a token of any other application is refused; empty: all are
    std::string vkAddress = "https://api.vk.com";
    std::string facebookAddress = "https://graph.facebook.com";
    std::string caFile = "/etc/ssl/certs/ca-certificates.crt";
};

// Asks the network itself: VK's secure.checkToken and Facebook's debug_token, over verified TLS,
// with a short time-out. A token counts only when the network names the same user.
class NetworkSocialVerifier final : public SocialVerifier {
public:
    explicit NetworkSocialVerifier(SocialCheckSettings settings) : settings_(std::move(settings)) {}
    bool verify(SocialNetwork network, std::string_view userId, std::string_view token) override;

private:
    SocialCheckSettings settings_;
};

} // namespace amorelle::gameserver
