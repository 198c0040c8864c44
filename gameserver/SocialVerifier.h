#pragma once

#include <map>
#include <string>
#include <string_view>

namespace amorelle::gameserver {

enum class SocialNetwork { Vk, Facebook };

// Answers whether an access token of a social network was issued to the given user. A social
// identity binds or restores an account only after this has said yes.
class SocialVerifier {
public:
    virtual ~SocialVerifier() = default;
    virtual bool verify(SocialNetwork network, std::string_view userId, std::string_view token) = 0;
};

// Knows a fixed set of (user, token) pairs per network; for tests and for closed test servers.
class FixedSocialVerifier final : public SocialVerifier {
public:
    void allow(SocialNetwork network, std::string userId, std::string token) {
        tokens_[{network, std::move(userId)}] = std::move(token);
    }
    bool verify(SocialNetwork network, std::string_view userId, std::string_view token) override {
        auto it = tokens_.find({network, std::string(userId)});
        return it != tokens_.end() && !token.empty() && it->second == token;
    }

private:
    std::map<std::pair<SocialNetwork, std::string>, std::string> tokens_;
};

} // namespace amorelle::gameserver
