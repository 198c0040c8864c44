// The token check against stand-ins of the networks' check endpoints on loopback.
#include "NetworkSocialVerifier.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

namespace amorelle::gameserver {
namespace {

// One loopback server plays both networks, told apart by path, so the verifier can be given the
// same address for each. The answer depends on the token in the query, and the claimed user is
// never sent to a branch here: matching it is left to the verifier.
class FakeNetworks {
public:
    FakeNetworks() {
        server.Get("/method/secure.checkToken",
                   [](const httplib::Request& request, httplib::Response& response) {
                       std::string token = request.get_param_value("token");
                       // Checked before the user's token, so a verifier that sends the wrong
                       // service token gets an error even for a valid user.
                       if (request.get_param_value("access_token") != "vk-service") {
                           response.set_content(R"({"error":{"error_code":5}})", "application/json");
                       } else if (token == "vk-user-111") {
                           response.set_content(R"({"response":{"success":1,"user_id":111,"date":1}})",
                                                "application/json");
                       } else if (token == "garbage") {
                           // Successful status but no JSON: the verifier must refuse the log-in
                           // when the body cannot be parsed.
                           response.set_content("<html>", "text/html");
                       } else {
                           response.set_content(R"({"error":{"error_code":15}})", "application/json");
                       }
                   });
        server.Get("/debug_token", [](const httplib::Request& request, httplib::Response& response) {
            std::string token = request.get_param_value("input_token");
            if (token == "fb-user-222")
                response.set_content(R"({"data":{"app_id":"77","is_valid":true,"user_id":"222"}})",
                                     "application/json");
            else if (token == "fb-other-app")
                response.set_content(R"({"data":{"app_id":"99","is_valid":true,"user_id":"222"}})",
                                     "application/json");
            else
                response.set_content(R"({"data":{"is_valid":false}})", "application/json");
        });
        // Binding here, before the thread starts, makes the port known to address() and the probe.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        httplib::Client probe("127.0.0.1", port);
        probe.set_connection_timeout(5);
        probe.Get("/debug_token"); // the accept loop runs before the cases start
    }
    // stop() makes the listening call return; without it the join would wait forever.
    ~FakeNetworks() {
        server.stop();
        thread.join();
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port); }

    httplib::Server server;
    int port = 0;
    std::thread thread;
};

// A claimed user and the token shown for it. For example, "vk-user-111" belongs to user 111, so it
// is accepted for 111 and refused for 112.
struct TokenCase {
    SocialNetwork network;
    const char* user;
    const char* token;
    bool accepted;
};

class NetworkTokenCheck : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NetworkTokenCheck, AcceptsOnlyATokenTheNetworkIssuedToTheSameUser) {
    // Static, so the cases in one process share a single server, which is stopped when the program
    // exits.
    static FakeNetworks networks;
    SocialCheckSettings settings;
    settings.vkServiceToken = "vk-service";
    settings.facebookAppToken = "77|secret";
    settings.facebookAppId = "77";
    settings.vkAddress = networks.address();
    settings.facebookAddress = networks.address();
    NetworkSocialVerifier verifier(settings);
    TokenCase c = GetParam();
    EXPECT_EQ(verifier.verify(c.network, c.user, c.token), c.accepted) << c.user << " " << c.token;
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkTokenCheck,
                         ::testing::Values(TokenCase{SocialNetwork::Vk, "111", "vk-user-111", true},
                                           TokenCase{SocialNetwork::Vk, "112", "vk-user-111", false},
                                           TokenCase{SocialNetwork::Vk, "111", "expired", false},
                                           TokenCase{SocialNetwork::Vk, "111", "garbage", false},
                                           TokenCase{SocialNetwork::Vk, "111", "", false},
                                           TokenCase{SocialNetwork::Facebook, "222", "fb-user-222", true},
                                           TokenCase{SocialNetwork::Facebook, "223", "fb-user-222", false},
                                           TokenCase{SocialNetwork::Facebook, "222", "fb-other-app", false},
                                           TokenCase{SocialNetwork::Facebook, "222", "fb-invalid", false}));

TEST(NetworkTokenCheck, WithoutTokensOrReachableNetworkEveryLogInIsRefused) {
    // Default settings carry no tokens of the game's own, and even user tokens that pass above
    // must then be refused.
    NetworkSocialVerifier unconfigured(SocialCheckSettings{});
    EXPECT_FALSE(unconfigured.verify(SocialNetwork::Vk, "111", "vk-user-111"));
    EXPECT_FALSE(unconfigured.verify(SocialNetwork::Facebook, "222", "fb-user-222"));

    SocialCheckSettings unreachable;
    unreachable.vkServiceToken = "vk-service";
    // Nothing is expected to listen on port 1, so the connection fails; a network that cannot be
    // asked counts as a refusal, not as consent.
    unreachable.vkAddress = "http://127.0.0.1:1";
    EXPECT_FALSE(NetworkSocialVerifier(unreachable).verify(SocialNetwork::Vk, "111", "vk-user-111"));
}

} // namespace
} // namespace amorelle::gameserver
